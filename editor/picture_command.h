// Button 1052 "画像ファイルにする": the frame at the slider as a BMP file on
// the desktop.
#pragma once

void GazouFileCommand();
