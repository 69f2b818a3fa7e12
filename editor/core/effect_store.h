// What the effect commands do to the tables once their dialog is answered:
// the three scopes, the stored settings, the automatic motions and the
// rectangle of the position and size dialog. The Win32 side shows the
// boxes and the dialog and calls these with the rows' values.
#pragma once

#include <cstdint>
#include <string>

// The scope rows in their order: "今の区間にかける", "全体にかける",
// "動画<n>にかける".
enum EffectScope : int32_t { kScopeNone = -1, kScopeNowKukan = 0, kScopeAll = 1, kScopeSameEl = 2 };
// The first checked row in order (kScopeNone when none is checked).
EffectScope EffectScopeFrom(bool nowKukan, bool all, bool sameEl);
// Whether segment `seg` is in the scope, for the selected segment
// glNowKukanNum and its element glNowElNum.
bool EffectScopeHas(EffectScope scope, int32_t seg);
// The third row's label: "動画" (or "画像" when `gazou`) + glNowElNum + "にかける".
std::string EffectScopeElLabel(bool gazou);

// The current values into the segments of the scope.
void AkarusaStore(EffectScope scope);
void ContrastStore(EffectScope scope);
void SaidoStore(EffectScope scope);
void IroaiStore(EffectScope scope);  // red, green and blue strengths
void BokashiStore(EffectScope scope);
void HantenStore(EffectScope scope, int32_t lr, int32_t ud);
void GenteiStore(EffectScope scope, int32_t left, int32_t top, int32_t right, int32_t bottom);

// The current range values from the selected segment's stored range scaled
// to the current width and height (as the lookup scales it).
void NowGenteiFromStored(int32_t left, int32_t top, int32_t right, int32_t bottom);

// ---- Automatic motion ("自動で動かす") ----------------------------------------
// The dialog's choices: 1 ... 4 the four directions, 6 figure eight,
// kJidouTekitou "全ての区間を適当に", 0 none of them.
constexpr int32_t kJidouTekitou = 8;
// Kinds 1 ... 4: the rectangles of that direction into segment `seg`.
void JidouRectSet(int32_t seg, int32_t kind);
// The figure-eight set-up of segment `seg` (kind 7 for pictures at least
// 16:9, else 6; an enlarged picture centred on the canvas).
void HachiSetup(int32_t seg);
// OK of the dialog for the selected segment, or for every segment with
// kJidouTekitou (random motions from the generator seeded with `seed`).
void JidouApply(int32_t choice, bool yurasu, uint32_t seed);

// ---- Position and size ("位置、大きさ") ----------------------------------------
extern float glNowScale;
extern uint8_t glChuushinFlag;
extern int32_t glChuushinX, glChuushinY;

// Opening the dialog: glNowScale = glNowW / element width, no centre point.
void IchiOpen();
// A changed row (1-based) with its value (a check box or radio button
// gives 1 when checked). Returns true when rows 1 and 3 must show the new
// glNowX / glNowY.
bool IchiRowChange(int32_t row, int32_t value);
// A click at (dx, dy) from the thumbnail's top-left corner; `factor` is
// element width / thumbnail width.
void IchiThumbClick(int32_t dx, int32_t dy, float factor);
// OK: rows 11, 12, 13 (start state, end state, next segment's start state).
void IchiOk(bool start, bool end, bool nextStart);
// Cancel: the current rectangle, scale and range from the segment again.
void IchiCancel();
// While a render runs the position dialog writes the start rectangle of the
// selected segment at once.
void IchiRenderStore();
