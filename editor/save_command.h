// "編集した動画を保存(&V)": the quick paths or the render.
#pragma once

void HozonCommand();
