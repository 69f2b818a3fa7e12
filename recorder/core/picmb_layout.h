// Layout of the picture message box "PicMB": window size and place, the
// picture's left margin, the message field and the three buttons, all from
// the picture's size.
#pragma once

struct PicMBRect {
    int x, y, w, h;
};

struct PicMBLayout {
    int windowW, windowH;  // outer size
    int x, y;              // outer top left on the screen
    int leftMargin;        // x of the picture; it is drawn at (leftMargin, 20)
    PicMBRect message;
    PicMBRect heading;
    PicMBRect buttons[3];  // first, second, third (left to right)
};

constexpr int kPicMBFirstMargin = 10;   // the margin before any wide picture
constexpr int kPicMBDefaultX = 400;
constexpr int kPicMBDefaultY = 100;

// `leftMargin` is the margin the previous box left (it stays for pictures
// wider than 480); `posX`, `posY` are the position file's numbers (below 1:
// the defaults); the box is kept on the virtual screen.
PicMBLayout PicMBLayoutCal(int pictureW, int pictureH, int leftMargin, int posX, int posY, int screenW, int screenH,
                           int borderX);
