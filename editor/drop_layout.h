// The compact drop layout: a 200-pixel strip with only the two tracks,
// kept on top, so files can be dragged onto a precise place of the timeline.
#pragma once

// Button 1037: enters the layout, or leaves it when it is shown.
void DropLayoutToggle();
