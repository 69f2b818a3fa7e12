// The step-by-step guide to a recording device (a stereo mixer), shown at
// start-up when no recording device answers and from "録音の説明(&R)".
#pragma once

// startup 1: from the start-up check (cancelling ends the program);
// 0: from the menu (the main window is hidden meanwhile).
void RecDeviceGuide(int startup);

// Reached from the device steps of either variant; always ends the program.
void StereoMixerGuide();
