// The headless demo: starts the recorder from a fresh product folder on the
// virtual screen beside a moving test scene while a tone plays into the
// sound sink, selects the scene as the range, records about ten seconds,
// stops with Esc, and shows what was delivered: the files, an ffprobe
// summary of each, and a contact sheet of the recorded frames. Then it starts
// the editor, drops the new recording on its video row the way a file
// manager drops a file, splits it in the middle, brightens the second
// segment by 40 ("明るさ"), saves with both questions answered Yes and shows
// the rendered AVI on the desktop: its path, an ffprobe summary and a
// contact sheet, with screenshots of the loaded and the edited timeline.
//
//   vemtra_demo <output folder>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "driver.h"
#include "e2e_env.h"
#include "e2e_error.h"
#include "product_folder.h"
#include "recorder_ids.h"
#include "recorder_steps.h"
#include "screenshot.h"
#include "sound_helpers.h"
#include "wine_paths.h"
#include "x_drop.h"

namespace fs = std::filesystem;
using namespace vemtra_e2e;

namespace {

constexpr int kWmClose = 0x0010;
constexpr int kLongMs = 120000;
// Where the scene window stands (tests/scene).
constexpr int kSceneX = 100, kSceneY = 100, kSceneW = 480, kSceneH = 300;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void WaitFor(const std::function<bool()>& done, const std::string& what)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            throw E2eError("timed out waiting for " + what);
        }
        Sleep(200);
    }
}

// A fresh copy of the built product folder at <out>/Vemtra, with the
// built-in screen codec chosen.
std::string FreshProductFolder(const fs::path& out)
{
    const fs::path product = out / "Vemtra";
    fs::remove_all(product);
    fs::create_directories(out);
    fs::copy(E2eEnv::Get().productDir(), product, fs::copy_options::recursive);
    fs::create_directories(product / "個人設定");
    std::string record(64, '\0');
    record[0] = 64;
    record.replace(16, 4, "ZMBV");
    FILE* f = std::fopen((product / "個人設定" / "CompData.txt").c_str(), "wb");
    if (f != nullptr) {
        std::fwrite(record.data(), 1, record.size(), f);
        std::fclose(f);
    }
    // The editor's render codec: the same screen codec.
    record.replace(12, 4, "vidc");
    f = std::fopen((product / "個人設定" / "CompDataSairoku.txt").c_str(), "wb");
    if (f != nullptr) {
        std::fwrite(record.data(), 1, record.size(), f);
        std::fclose(f);
    }
    return product.string();
}

void Summary(const fs::path& file)
{
    std::cout << "\n" << file.string() << " (" << fs::file_size(file) << " bytes)\n";
    const CommandResult r = RunCommand({"ffprobe", "-v", "error", "-show_entries",
                                        "stream=codec_type,codec_name,width,height,r_frame_rate,nb_frames,duration,"
                                        "sample_rate,channels",
                                        "-of", "compact", file.string()},
                                       60000, false, true);
    std::cout << r.output;
}

std::string ContactSheet(const fs::path& avi, const fs::path& out)
{
    const fs::path sheet = out / (avi.stem().string() + "-contact-sheet.png");
    const CommandResult r = RunCommand({"ffmpeg", "-v", "error", "-y", "-i", avi.string(), "-vf",
                                        "fps=1,scale=272:-1,tile=4x3:padding=4:color=white", "-frames:v", "1",
                                        sheet.string()},
                                       120000, false, true);
    if (r.exit_code != 0) {
        std::cout << r.output;
        return "";
    }
    return sheet.string();
}

// The editor's window and controls.
constexpr int kEditorKugiru = 1000;
constexpr int kEditorUpDown = 1002;
constexpr int kEditorKoma = 1007;
constexpr int kEditorNowFile = 1039;
constexpr int kEditorMenuAkarusa = 1114;
constexpr int kEditorMenuHozon = 1135;
constexpr int kHanyouNumber = 200;
constexpr int kHanyouOk = 1;
constexpr unsigned kUdmGetRange = 0x0400 + 102;
constexpr int kBarLeft = 32, kKnobTop = 354;
const char kEditorDropDone[] =
    "（‘ v‘）/　------ 削除したい部分や効果を付けたい部分があったら、その部分を区切ってください（元のファイルは変化しません）"
    "★追加したいファイルをドロップできます。------";

// The Wine user's desktop, where the editor saves.
fs::path DesktopFolder()
{
    const fs::path users = fs::path(E2eEnv::Get().var("WINEPREFIX")) / "drive_c" / "users";
    for (const auto& entry : fs::directory_iterator(users)) {
        if (entry.path().filename() != "Public" && fs::exists(entry.path() / "Desktop")) {
            return entry.path() / "Desktop";
        }
    }
    throw E2eError("no desktop folder below " + users.string());
}

std::set<fs::path> AvisIn(const fs::path& folder)
{
    std::set<fs::path> avis;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".avi") avis.insert(entry.path());
    }
    return avis;
}

// The client area with the menu bar above it (the virtual screen has no
// window manager to draw a caption).
std::string WindowShot(Driver& driver, Hwnd main, const fs::path& png)
{
    const Rect shown = driver.clientRect(main);
    const int menuHigh = 20;
    const std::string shot = png.string();
    TakeScreenshot(shot);
    const CommandResult crop =
        RunCommand({"convert", shot, "-crop",
                    std::to_string(shown.width()) + "x" + std::to_string(shown.height() + menuHigh) + "+" +
                        std::to_string(shown.left) + "+" + std::to_string(shown.top - menuHigh),
                    "+repage", shot},
                   60000, false, true);
    return shot + (crop.exit_code == 0 ? "" : " (whole screen)");
}

// The end box of the render has no title: the first box showing its text.
MessageBoxFacts RenderEndBox(Driver& driver, int pid)
{
    MessageBoxFacts box;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600000);
    for (;;) {
        try {
            box = driver.waitMessageBox(pid, 2000, "");
            if (box.text.find("再録END") != std::string::npos) return box;
        } catch (const E2eError&) {
        }
        if (std::chrono::steady_clock::now() > end) throw E2eError("timed out waiting for the end of the render");
        Sleep(500);
    }
}

// Starts the editor, drops `avi` on its video row, splits it in the middle,
// brightens the second segment, saves, and shows the result. Returns the
// rendered file, empty when the editor failed.
fs::path EditorRoad(Driver& driver, const std::string& product, const fs::path& avi, const fs::path& out)
{
    std::cout << "\nstarting the editor and dropping " << avi.filename().string() << " on its video row\n";
    const int pid = driver.start(ToWinPath(product + "/Vemtra_Editor.exe"), ToWinPath(product));
    const Hwnd main = driver.waitWindow("NORMAL0", "", pid, 60000);
    WaitFor([&] { return driver.text(main).rfind("■", 0) == 0 && driver.text(main).size() > 100; },
            "the editor's start-up message");
    const Rect client = driver.clientRect(main);
    // Back-buffer points to the screen: the buffer is copied one pixel lower.
    const auto X = [&](int x) { return client.left + x; };
    const auto Y = [&](int y) { return client.top + 1 + y; };
    XdndSource source(E2eEnv::Get().display());
    source.Drop(client.left + 200, client.top + 327, {avi.string()});
    WaitFor([&] { return driver.text(main) == kEditorDropDone; }, "the end of the load");
    std::cout << "the editor shows " << driver.text(main, kEditorNowFile) << " at frame " << driver.text(main, kEditorKoma)
              << "\nscreenshot of the loaded timeline: " << WindowShot(driver, main, out / "editor-timeline.png") << "\n";

    // The length in frames: the range of the position's arrows.
    Hwnd upDown = 0;
    for (const ControlFacts& c : driver.children(main)) {
        if (c.id == kEditorUpDown) upDown = c.hwnd;
    }
    const int total = static_cast<int>(driver.send(upDown, kUdmGetRange, 0, 0) & 0xFFFF) + 1;
    const int barWidth = driver.screenSize().first - 270;
    const int middleX = kBarLeft + static_cast<int>((total / 2) / (static_cast<float>(total) / barWidth));
    std::cout << "splitting the " << total << " frames in the middle\n";
    driver.drag(X(kBarLeft), Y(kKnobTop + 20), X(middleX), Y(kKnobTop + 20), 8);
    const auto koma = [&] { return std::stoi("0" + driver.text(main, kEditorKoma)); };
    WaitFor([&] { return koma() > total / 3 && koma() < total * 2 / 3; }, "the knob in the middle");
    const int cut = koma();
    const Rect kugiru = driver.rect(main, kEditorKugiru);
    driver.clickAt(kugiru.centerX(), kugiru.centerY());
    WaitFor([&] { return koma() == cut + 1; }, "the split");

    std::cout << "brightening the second segment by 40 (明るさ)\n";
    const std::string before = (out / "editor-before-brightness.png").string();
    TakeScreenshot(before);
    driver.command(main, kEditorMenuAkarusa);
    const Hwnd dlg = driver.waitWindow("NORMALDLG", "明るさ", pid, 30000);
    driver.setText(dlg, kHanyouNumber + 1, "40");
    driver.click(dlg, kHanyouOk);
    driver.waitGone(dlg, 30000);
    // Wait until the preview shows the brightened frame and the screen under
    // the closed dialog (over the menu bar) is drawn again.
    const std::string now = (out / "editor-now.png").string();
    const auto brighter = [&](int x, int y) {
        const unsigned a = PixelAt(before, X(x), Y(y)), b = PixelAt(now, X(x), Y(y));
        int gain = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            gain += static_cast<int>((b >> shift) & 0xFF) - static_cast<int>((a >> shift) & 0xFF);
        }
        return gain >= 90;
    };
    const auto strip = [&](const std::string& png, const std::string& to) {
        RunCommand({"convert", png, "-crop",
                    std::to_string(client.width()) + "x18+" + std::to_string(client.left) + "+" +
                        std::to_string(client.top - 19),
                    "+repage", to},
                   60000, false, true);
        return to;
    };
    const std::string menuBefore = strip(before, (out / "menu-before.png").string());
    WaitFor(
        [&] {
            TakeScreenshot(now);
            int gains = 0;
            for (const auto& pt : {std::pair<int, int>{40, 280}, {480, 280}, {40, 150}, {480, 20}}) {
                gains += brighter(pt.first, pt.second) ? 1 : 0;
            }
            return gains >= 3 &&
                   PixelsDiffering(menuBefore, strip(now, (out / "menu-now.png").string())) == 0;
        },
        "the brightened preview");
    fs::remove(out / "menu-before.png");
    fs::remove(out / "menu-now.png");
    fs::remove(before);
    fs::remove(now);
    std::cout << "screenshot of the edited timeline: " << WindowShot(driver, main, out / "editor-edited.png") << "\n";

    const fs::path desktop = DesktopFolder();
    const std::set<fs::path> earlier = AvisIn(desktop);
    std::cout << "saving (編集した動画を保存), answering both questions with Yes\n";
    driver.command(main, kEditorMenuHozon);
    MessageBoxFacts box = driver.waitMessageBox(pid, 30000, "(ﾟﾟ)!編集した動画をファイル保存");
    driver.answer(box.hwnd, kIdYes);
    box = driver.waitMessageBox(pid, 30000, "（‘ v‘）/編集した動画をファイル保存");
    driver.answer(box.hwnd, kIdYes);
    box = RenderEndBox(driver, pid);
    std::cout << "the render ended: " << box.text << "\n";
    driver.answer(box.hwnd, kIdOk);
    driver.post(main, kWmClose, 0, 0);
    const int code = driver.waitExit(pid, 60000);
    std::cout << "the editor ended with exit code " << code << "\n";

    fs::path result;
    for (const fs::path& p : AvisIn(desktop)) {
        if (earlier.count(p) == 0) result = p;
    }
    if (code != 0 || result.empty()) return {};
    return result;
}

int Run(const fs::path& out)
{
    const std::string product = FreshProductFolder(out);
    const fs::path results = out / "results";
    fs::remove_all(results);
    fs::create_directories(results);
    const std::string tone = (out / "tone.wav").string();
    WriteToneWav(tone, 880, 40, 2);

    Driver driver;
    driver.start(ToWinPath(E2eEnv::Get().driverDir() + "/VemtraScene.exe"), ToWinPath(product));
    driver.waitWindow("VemtraScene", "VemtraScene", 0, 30000);
    SinkPlayer player(tone);

    std::cout << "starting the recorder in " << product << "\n";
    const int pid = driver.start(ToWinPath(product + "/Vemtra.exe"), ToWinPath(product));
    const Hwnd main = driver.waitWindow("NORMAL0", "Vemtra_Free", pid, 60000);
    WaitFor([&] { return fs::exists(fs::path(product) / "ファイルマップフォルダ" / "BusyMeterBmpCreate11.txt"); },
            "the recorder's start-up work");
    driver.setText(main, kIdSaveFolder, ToWinPath(results.string()));

    std::cout << "selecting the range (" << kSceneX << ", " << kSceneY << ")-(" << kSceneX + kSceneW << ", "
              << kSceneY + kSceneH << ")\n";
    driver.click(main, kIdHanniShitei);
    const Hwnd hanni = driver.waitWindow("NORMAL1", "Vemtra", pid, 30000);
    driver.drag(kSceneX, kSceneY, kSceneX + kSceneW, kSceneY + kSceneH, 12);
    const MessageBoxFacts box = driver.waitMessageBox(pid, 30000);
    driver.answer(box.hwnd, kIdNo);
    driver.waitGone(hanni, 30000);
    WaitFor([&] { return fs::exists(fs::path(product) / "Video0.avi"); }, "the standby capture");
    WaitFor([&] { return driver.state(main, kIdRokuga).visible; }, "録画！");

    std::cout << "recording about ten seconds\n";
    PressRecord(driver, main, product, kLongMs);
    Sleep(10000);
    TakeScreenshot((out / "recording.png").string());
    std::cout << "stopping with Esc\n";
    driver.key("ESC");
    WaitFor([&] { return !fs::exists(fs::path(product) / "Video1.avi"); }, "the finalisation");
    WaitFor([&] { return driver.state(main, kIdRokuga).visible; }, "the end of the finalisation");

    driver.post(main, kWmClose, 0, 0);
    const int code = driver.waitExit(pid, 60000);

    std::cout << "\nthe recording delivered:\n";
    int avis = 0;
    fs::path firstAvi;
    for (const auto& entry : fs::directory_iterator(results)) {
        Summary(entry.path());
        if (entry.path().extension() == ".avi") {
            ++avis;
            if (firstAvi.empty()) firstAvi = entry.path();
            const std::string sheet = ContactSheet(entry.path(), out);
            if (!sheet.empty()) {
                std::cout << "contact sheet (one frame per second): " << sheet << "\n";
            }
        }
    }
    std::cout << "\nscreen while recording: " << (out / "recording.png").string() << "\n";
    std::cout << "the recorder ended with exit code " << code << "\n";
    if (code != 0 || avis == 0) {
        return 1;
    }
    const fs::path edited = EditorRoad(driver, product, firstAvi, out);
    if (edited.empty()) {
        std::cout << "the editor delivered no file\n";
        return 1;
    }
    std::cout << "\nthe editor delivered (split in the middle, the second half brightened by 40):";
    Summary(edited);
    const std::string sheet = ContactSheet(edited, out);
    if (!sheet.empty()) {
        std::cout << "contact sheet (one frame per second): " << sheet << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: vemtra_demo <output folder>\n";
        return 2;
    }
    try {
        return Run(fs::absolute(argv[1]));
    } catch (const E2eError& e) {
        std::cerr << "demo failed: " << e.what() << "\n";
        return 1;
    }
}
