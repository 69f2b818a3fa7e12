/*
 * Computes the picture message box from the picture's size: narrow pictures get a 480-wide window
 * with the picture centred, wider ones keep the given margin on both sides; the window is then
 * moved back onto the screen and the fields and buttons are placed within it.
 */
#include "recorder/core/picmb_layout.h"

PicMBLayout PicMBLayoutCal(int pictureW, int pictureH, int leftMargin, int posX, int posY, int screenW, int screenH,
                           int borderX)
{
    PicMBLayout l = {};
    if (pictureW <= 480) {
        l.windowW = 480;
        // A 300-wide picture gets a margin of 90.
        l.leftMargin = (480 - pictureW) / 2;
    } else {
        l.leftMargin = leftMargin;
        l.windowW = pictureW + 2 * leftMargin;
    }
    l.windowH = pictureH + 232;

    int x = posX < 1 ? kPicMBDefaultX : posX;
    int y = posY < 1 ? kPicMBDefaultY : posY;
    // Leaves 50 pixels below the window; a window taller than the screen sits at 0.
    if (y + l.windowH + 50 > screenH) {
        y = screenH - l.windowH - 50;
        if (y < 0) {
            y = 0;
        }
    }
    if (x + l.windowW > screenW) {
        x = screenW - l.windowW;
        if (x < 0) {
            x = 0;
        }
    }
    l.x = x;
    l.y = y;
    l.message = {0, pictureH + 40, l.windowW - 2 * borderX, 100};
    l.heading = {0, 2, l.windowW, 16};
    for (int i = 0; i < 3; ++i) {
        // With a 480-wide window the buttons start at 180, 280 and 380, the last ending 10 pixels
        // from the right edge.
        l.buttons[i] = {l.windowW - 300 + 100 * i, l.windowH - 80, 90, 32};
    }
    return l;
}
