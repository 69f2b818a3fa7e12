// The frame at the video slider as the preview shows it: the source frame
// of the current element (glElLastIndex of it) scaled into LoadEDSakiDC (the display rectangle at
// the preview scale), then placed on the 533 x 300 picture SairokuMemDC.
#pragma once

// Makes LoadEDSakiDC from the current source frame. Returns 1 when it holds
// the frame.
int PreviewFrameMake();

// Draws the preview picture into SairokuMemDC (black around the frame).
void PreviewCompose();

// Recreates LoadEDMotoDC and LoadEDSakiDC, numbered by the current element,
// at the current display size x the preview scale.
void PreviewPicturesCreate();
