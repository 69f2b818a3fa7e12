// The effect commands of the menu bar: brightness, contrast, saturation,
// hue, blur, mosaic size, flip, display range, position and size, automatic
// motion and the "なめらか" toggle. Each asks through the parameter dialog
// with a live preview and stores into the segments of the chosen scope
// (editor/core/effect_store.h).
#pragma once

// Runs the command of menu item `id`; false when `id` is not one of them.
bool EffectCommand(int id);
// Whether `id` is one of the commands EffectCommand carries out.
bool EffectCommandId(int id);
