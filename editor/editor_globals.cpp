/*
 * Definitions of the program-wide Win32 state declared in editor_globals.h. Being statics, every
 * one starts zeroed or null, except glKnobTop, which starts at the normal layout's knob row.
 */
#include "editor/editor_globals.h"

HINSTANCE glhInst;
HMENU glhMainMenu;
int32_t glMainWidth;

HFONT glFontGothic[3];
HFONT glFontSystemBig;
HBRUSH glhFaceBrush;
HBRUSH glMainBrush;
HBRUSH glhRgnPatBrush[2];

HCURSOR glhHandOpenCursor, glhHandCloseCursor, glhMozaicCursor;

FSFMBitmapDC MainWndMemDC;
FSFMBitmapDC SairokuMemDC;
FSFMBitmapDC LoadEDMotoDC;
FSFMBitmapDC LoadEDSakiDC;
FSFMBitmapDC glhKukanBmpDC[kSlotSuu];
FSFMBitmapDC glhWaveKukanBmpDC[kSlotSuu];
FSFMBitmapDC LoadBmpDC[kSlotSuu];

char glDesktopFolder[MAX_PATH];
HWND glhPixconvWnd;
char glCopyDataBuf[1000];

// This stays 0 until DropLayoutToggle enters the compact layout.
uint8_t glDropLayoutFlag;
RECT glNormalWindowRect;
uint8_t glRyouhouSaiseiFlag;

HRGN KukanRgn[kSlotSuu];
HRGN WaveKukanRgn[kSlotSuu];
HRGN glKnobRgn[2];
uint8_t glSliderDragFlag, glWaveSliderDragFlag;
uint8_t glKnobHover;
int32_t glPrevX, glPrevY, glPrevW, glPrevH;
uint8_t glTimeBarDrawing;
int32_t glKnobTop = 354;
