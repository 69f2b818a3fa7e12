// The one conversion Lumask makes: "■ToJpgBmpForPX.bmp" to
// "■ToJpgJpgForPLK.jpg" at the quality of "ForLumask.txt", all three in the
// current folder (the product folder, where the recorder starts it).
#pragma once

// Waits for the quality file (every 100 ms, at most about 90 s, as long as
// the recorder waits for the result), then converts. Writes nothing when
// the quality file never comes, the picture is missing or unreadable, or
// the result cannot be written; says nothing either (the recorder's wait
// for the result reports it).
void LumaskConvert();
