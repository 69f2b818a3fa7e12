// The frame at the video slider as the preview shows it: the frame
// compositor (editor/core/compose_frame.h) with the current element, its
// source frame glElLastIndex, the display rectangle and range at the
// preview scale, the selected segment's mirror flags and the current effect
// values, through LoadEDMotoDC / LoadEDSakiDC onto the 533 x 300 picture
// SairokuMemDC.
#pragma once

// Composes the preview (PreviewCompose); LoadEDSakiDC then holds the
// frame as shown. Returns 1 when the compositor ran.
int PreviewFrameMake();

// Composes the preview picture into SairokuMemDC (black around the frame).
void PreviewCompose();

// Recreates LoadEDMotoDC and LoadEDSakiDC, numbered by the current element,
// at the current display size x the preview scale.
void PreviewPicturesCreate();
