// The release package: Vemtra.zip, made twice from the product folder the
// build assembled, is the same bytes both times; unpacked into a fresh
// folder it holds that product folder and the read-me, its programs need
// nothing that a clean Windows lacks, and they start from it under Wine,
// also in a prefix of their own without Wine's extra DLLs and on a screen
// scaled to 150 %.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "e2e_env.h"
#include "e2e_test.h"
#include "pe_file.h"
#include "pixconv_client.h"

using namespace vemtra_e2e;
namespace fs = std::filesystem;

namespace {

constexpr char kReadme[] = "はじめにお読みください.txt";

// DLLs of every Windows 10/11 x64 installation that a program of ours may
// import. Anything else must be shipped beside the program that needs it.
const std::set<std::string> kWindowsDlls = {
    "advapi32.dll", "avifil32.dll", "bcrypt.dll",   "comctl32.dll", "comdlg32.dll", "crypt32.dll",  "dwmapi.dll",
    "gdi32.dll",    "gdiplus.dll",  "imm32.dll",    "kernel32.dll", "kernelbase.dll", "msacm32.dll", "msimg32.dll",
    "msvcrt.dll",   "msvfw32.dll",  "ntdll.dll",    "ole32.dll",    "oleaut32.dll", "rpcrt4.dll",   "setupapi.dll",
    "shcore.dll",   "shell32.dll",  "shlwapi.dll",  "ucrtbase.dll", "user32.dll",   "uxtheme.dll",  "version.dll",
    "winmm.dll",    "winspool.drv", "ws2_32.dll"};

// The manifest's entry for Windows 10 and 11 among the supported systems.
constexpr char kWindows10Id[] = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}";

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool IsWindowsDll(const std::string& name) {
  const std::string dll = Lower(name);
  // The API sets of the universal C runtime and the core are part of Windows 10.
  return kWindowsDlls.count(dll) || dll.rfind("api-ms-win-", 0) == 0;
}

// Relative path → content of every file below `root`, without the folders
// the programs make when they run there.
std::map<std::string, std::string> Listing(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).generic_string();
    if (rel.rfind("個人設定/", 0) == 0 || rel.rfind("ファイルマップフォルダ/", 0) == 0) continue;
    if (e.is_regular_file()) files[rel] = ReadFile(e.path().string());
  }
  return files;
}

bool IsProgramOrDll(const std::string& rel) {
  const std::string ext = Lower(fs::path(rel).extension().string());
  return ext == ".exe" || ext == ".dll";
}

// Names (lower case) of the files in the folder of `rel` below `root`.
std::set<std::string> Beside(const std::string& root, const std::string& rel) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(root) / fs::path(rel).parent_path())) {
    names.insert(Lower(e.path().filename().string()));
  }
  return names;
}

// Wine's DLL folder (Debian's package, or Wine built to /usr/local or /opt).
std::string WineDllFolder() {
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu/wine/x86_64-windows", "/usr/lib/wine/x86_64-windows",
                          "/usr/local/lib/wine/x86_64-windows", "/opt/wine-stable/lib/wine/x86_64-windows"}) {
    if (fs::is_directory(dir)) return dir;
  }
  throw E2eError("Wine's DLL folder not found");
}

// DLLs that come with Wine but not with Windows: open-source libraries Wine
// carries as Windows DLLs of their own. Those that Wine's own DLLs do not
// import are switched off in the fresh prefix, so that a program of ours
// that needs one fails there as on Windows. Those that Wine itself needs
// (Debian's Wine builds user32.dll on zlib1.dll) cannot be: with them off no
// program starts at all; for them the import check above stands.
struct WineLibraries {
  std::set<std::string> switched_off, needed_by_wine;
};

WineLibraries WinesOwnLibraryDlls() {
  const std::string folder = WineDllFolder();
  std::set<std::string> libraries, imported;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = Lower(e.path().filename().string());
    if (!IsProgramOrDll(name)) continue;
    if (name.rfind("lib", 0) == 0 || name.rfind("zlib", 0) == 0) libraries.insert(name);
    try {
      for (const std::string& dll : ReadPeFacts(ReadFile(e.path().string())).imports) imported.insert(Lower(dll));
    } catch (const E2eError&) {
      // Not every file there is a PE image Wine loads; those import nothing.
    }
  }
  WineLibraries w;
  for (const std::string& dll : libraries) (imported.count(dll) ? w.needed_by_wine : w.switched_off).insert(dll);
  return w;
}

class PackageTest : public E2eTest {
 protected:
  TempFolder temp;

  std::string Pack(const std::string& zip) {
    const std::string source = VEMTRA_SOURCE_DIR;
    CommandResult r = RunCommand({"python3", source + "/tools/package/package_zip.py", E2eEnv::Get().productDir(),
                                  source + "/tools/package/" + kReadme, zip},
                                 120000, false, true);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    return ReadFile(zip);
  }

  // Packs and unpacks the zip; returns the folder it was unpacked into.
  std::string Unpacked() {
    Pack(temp.path() + "/Vemtra.zip");
    const std::string unpacked = temp.path() + "/unpacked";
    CommandResult r = RunCommand({"python3", "-m", "zipfile", "-e", temp.path() + "/Vemtra.zip", unpacked}, 120000,
                                 false, true);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    return unpacked;
  }
};

TEST_F(PackageTest, TheZipIsReproducibleHoldsTheProductFolderAndRunsWhenUnpacked) {
  const std::string first = Pack(temp.path() + "/Vemtra.zip");
  const std::string again = Pack(temp.path() + "/again.zip");
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first == again) << "the same product folder gives the same bytes";

  const std::string unpacked = temp.path() + "/unpacked";
  CommandResult r = RunCommand({"python3", "-m", "zipfile", "-e", temp.path() + "/Vemtra.zip", unpacked}, 120000,
                               false, true);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  std::map<std::string, std::string> top;
  for (const std::string& name : ListFolder(unpacked)) top[name] = "";
  EXPECT_EQ(top, (std::map<std::string, std::string>{{"Vemtra", ""}, {kReadme, ""}}));
  const std::string readme = ReadFile(unpacked + "/" + kReadme);
  EXPECT_EQ(readme.substr(0, 3), "\xEF\xBB\xBF") << "UTF-8 with a byte order mark, for Notepad";
  EXPECT_NE(readme.find("Vemtra.exe"), std::string::npos);
  EXPECT_NE(readme.find("\r\n"), std::string::npos);

  const std::map<std::string, std::string> product = Listing(E2eEnv::Get().productDir());
  const std::map<std::string, std::string> shipped = Listing(unpacked + "/Vemtra");
  ASSERT_EQ(shipped.size(), product.size());
  for (const auto& [name, bytes] : product) {
    ASSERT_EQ(shipped.count(name), 1u) << name << " is missing from the zip";
    EXPECT_TRUE(shipped.at(name) == bytes) << name << " differs";
  }
  for (const char* program : {"Vemtra.exe", "Vemtra_Editor.exe", "Lumask.exe", "部品/Pixconv.exe"}) {
    EXPECT_EQ(product.count(program), 1u) << program;
  }

  // The recorder and the editor start from there.
  const std::string folder = ToWinPath(unpacked + "/Vemtra");
  const int recorder = driver().start(ToWinPath(unpacked + "/Vemtra/Vemtra.exe"), folder);
  driver().waitWindow("NORMAL0", "Vemtra_Free", recorder, 60000);
  const int editor = driver().start(ToWinPath(unpacked + "/Vemtra/Vemtra_Editor.exe"), folder);
  driver().waitWindow("NORMAL0", "", editor, 60000);
  EXPECT_TRUE(driver().running(editor));
  EXPECT_TRUE(driver().running(recorder));
}

// Windows has no zlib1.dll, no C++ runtime DLLs of mingw-w64: a program that
// imports one of them does not start on a clean Windows at all.
TEST_F(PackageTest, EveryProgramAndDllImportsOnlyWindowsOwnDllsOrOnesShippedBesideIt) {
  const std::string root = Unpacked() + "/Vemtra";
  std::set<std::string> checked;
  for (const auto& [rel, bytes] : Listing(root)) {
    if (!IsProgramOrDll(rel)) continue;
    checked.insert(rel);
    const PeFacts facts = ReadPeFacts(bytes);
    const std::set<std::string> beside = Beside(root, rel);
    for (const std::string& dll : facts.imports) {
      EXPECT_TRUE(IsWindowsDll(dll) || beside.count(Lower(dll)))
          << rel << " imports " << dll << ", which Windows does not have and the zip does not ship beside it";
    }
  }
  for (const char* file : {"Vemtra.exe", "Vemtra_Editor.exe", "Lumask.exe", "部品/Pixconv.exe",
                           "部品/VemtraScreenCodec.dll"}) {
    EXPECT_EQ(checked.count(file), 1u) << file << " was not in the zip";
  }
}

// Each program says which Windows it was made for. The recorder declares
// that it sees the screen in true pixels on a scaled display, so that the
// range, the capture and the frame windows match the screen; the editor
// leaves the scaling of its window to Windows.
TEST_F(PackageTest, EveryProgramCarriesItsManifest) {
  const std::string root = E2eEnv::Get().productDir();
  struct Case {
    const char* program;
    bool dpi_aware;
  };
  for (const Case& c : {Case{"Vemtra.exe", true}, Case{"Vemtra_Editor.exe", false}, Case{"Lumask.exe", false},
                        Case{"部品/Pixconv.exe", false}}) {
    SCOPED_TRACE(c.program);
    const std::string manifest = ReadPeFacts(ReadFile(root + "/" + c.program)).manifest;
    ASSERT_FALSE(manifest.empty()) << "no manifest resource";
    EXPECT_NE(manifest.find("<assembly"), std::string::npos) << manifest;
    EXPECT_NE(manifest.find(kWindows10Id), std::string::npos) << "Windows 10/11 not among the supported systems";
    const bool per_monitor_v2 = manifest.find("<dpiAwareness") != std::string::npos &&
                                manifest.find("PerMonitorV2") != std::string::npos;
    const bool aware_before_1607 = manifest.find("<dpiAware") != std::string::npos &&
                                   manifest.find("true/pm</dpiAware>") != std::string::npos;
    EXPECT_EQ(per_monitor_v2, c.dpi_aware) << manifest;
    EXPECT_EQ(aware_before_1607, c.dpi_aware) << manifest;
  }
}

// A screenshot of the whole screen as raw RGB.
struct Shot {
  int width = 0, height = 0;
  std::string rgb;
  // The pixels of a rectangle (screen coordinates), row by row.
  std::string Region(int left, int top, int width_px, int height_px) const {
    std::string out;
    for (int y = top; y < top + height_px; ++y) {
      if (y < 0 || y >= height || left < 0 || left + width_px > width) return "outside the screen";
      out += rgb.substr((static_cast<size_t>(y) * width + left) * 3, static_cast<size_t>(width_px) * 3);
    }
    return out;
  }
};

// The screen once the windows have painted: two screenshots in a row alike.
// The last one is kept in the artifacts under `label`.
Shot SettledScreen(const std::string& label) {
  std::string last;
  for (int attempt = 0; attempt < 40; ++attempt) {
    const std::string png = SaveScreenshot(label);
    const std::string raw = png + ".rgb";
    CommandResult r = RunCommand({"convert", png, "-depth", "8", "rgb:" + raw}, 60000, false, true);
    if (r.exit_code != 0) throw E2eError("cannot read " + png + ": " + r.output);
    std::string rgb = ReadFile(raw);
    fs::remove(raw);
    if (!last.empty() && rgb == last) {
      CommandResult size = RunCommand({"identify", "-format", "%w %h", png}, 60000, false);
      Shot shot;
      std::istringstream(size.output) >> shot.width >> shot.height;
      shot.rgb = std::move(rgb);
      return shot;
    }
    last = std::move(rgb);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  throw E2eError("the screen did not settle: " + label);
}

// What one visible control of a main window shows, by its id.
struct ShownControl {
  std::string cls, text;
  Rect rect;
  bool check_box = false;
};

// Arrows, sliders and lists are the system's drawing at the display's
// scale, with no text of ours; controls outside the client area (the
// recorder's full-mode controls in its narrow mode) show nothing.
std::map<int, ShownControl> ShownControls(Driver& driver, Hwnd window) {
  std::map<int, ShownControl> shown;
  const Rect client = driver.clientRect(window);
  for (const ControlFacts& c : driver.children(window)) {
    if (c.cls != "Button" && c.cls != "Static" && c.cls != "Edit") continue;
    if (!driver.state(c.hwnd).visible) continue;
    ShownControl s{c.cls, c.text, driver.rect(c.hwnd), false};
    if (s.rect.left >= client.right || s.rect.top >= client.bottom) continue;
    constexpr unsigned kTypeMask = 0xF, kPushLike = 0x1000;
    const unsigned style = driver.style(c.hwnd).first;
    const unsigned type = style & kTypeMask;
    // BS_CHECKBOX, BS_AUTOCHECKBOX, BS_RADIOBUTTON, BS_3STATE, BS_AUTO3STATE, BS_AUTORADIOBUTTON
    s.check_box = c.cls == "Button" && !(style & kPushLike) && (type == 2 || type == 3 || type == 4 || type == 5 ||
                                                                type == 6 || type == 9);
    shown[c.id] = s;
  }
  return shown;
}

std::string RectText(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// The main windows' own controls are laid out and lettered in pixels: at
// 150 % each shows its text exactly as at 100 %. A check box's box is drawn
// by the system at the display's scale; its text, right of the box, must
// show whole somewhere within what the control grew.
void ExpectSameTexts(const std::string& program, const std::map<int, ShownControl>& at100, const Shot& shot100,
                     const std::map<int, ShownControl>& at150, const Shot& shot150) {
  ASSERT_EQ(at100.size(), at150.size()) << program << ": the same controls are shown";
  for (const auto& [id, a] : at100) {
    const ShownControl& b0 = at150.count(id) ? at150.at(id) : a;
    SCOPED_TRACE(program + " control " + std::to_string(id) + " " + a.cls + " \"" + a.text + "\" at 100 %: " +
                 RectText(a.rect) + ", at 150 %: " + RectText(b0.rect));
    ASSERT_EQ(at150.count(id), 1u);
    const ShownControl& b = at150.at(id);
    if (!a.check_box) {
      ASSERT_EQ(b.rect.width(), a.rect.width());
      ASSERT_EQ(b.rect.height(), a.rect.height());
      EXPECT_TRUE(shot100.Region(a.rect.left, a.rect.top, a.rect.width(), a.rect.height()) ==
                  shot150.Region(b.rect.left, b.rect.top, b.rect.width(), b.rect.height()))
          << "at 150 % it does not show what it shows at 100 %";
      continue;
    }
    ASSERT_GE(b.rect.width(), a.rect.width());
    ASSERT_GE(b.rect.height(), a.rect.height());
    // The text starts right of the box: found at some shift right and down
    // within what the control grew.
    constexpr int kBoxAndGap100 = 15;
    const int text_width = a.rect.width() - kBoxAndGap100;
    const std::string text100 = shot100.Region(a.rect.left + kBoxAndGap100, a.rect.top, text_width, a.rect.height());
    bool found = false;
    for (int dx = 0; !found && dx <= b.rect.width() - a.rect.width() + 2; ++dx) {
      for (int dy = 0; !found && dy <= b.rect.height() - a.rect.height(); ++dy) {
        found = shot150.Region(b.rect.left + kBoxAndGap100 + dx, b.rect.top + dy, text_width, a.rect.height()) ==
                text100;
      }
    }
    EXPECT_TRUE(found)
        << "at 150 % its text does not show as at 100 %";
  }
}

// A prefix of the test's own, made like the run's; its programs run with
// Wine's own library DLLs disabled. Its server is ended with the prefix.
class FreshPrefix {
 public:
  FreshPrefix(const std::string& path, const std::set<std::string>& disabled) : path_(path) {
    const std::string source = VEMTRA_SOURCE_DIR;
    CommandResult r = RunCommand({"bash", source + "/tools/e2e/env.sh", "prefix",
                                  fs::path(E2eEnv::Get().var("WINEPREFIX")).parent_path().string(), path},
                                 300000, false, true);
    if (r.exit_code != 0) throw E2eError("cannot make a fresh prefix: " + r.output);
    std::string overrides = E2eEnv::Get().var("WINEDLLOVERRIDES");
    for (const std::string& dll : disabled) overrides += ";" + dll.substr(0, dll.size() - 4) + "=d";
    vars_ = {{"WINEPREFIX", path}, {"WINEDLLOVERRIDES", overrides}};
  }
  ~FreshPrefix() {
    RunCommand({"env", "WINEPREFIX=" + path_, "wineserver", "-k"}, 30000, false, true);
  }
  const std::map<std::string, std::string>& vars() const { return vars_; }

  // Sets the screen scale the prefix's next programs see (96 = 100 %).
  void SetLogPixels(int dpi) const {
    std::vector<std::string> argv = {"env"};
    for (const auto& [name, value] : E2eEnv::Get().vars()) argv.push_back(name + "=" + value);
    for (const auto& [name, value] : vars_) argv.push_back(name + "=" + value);
    for (const std::string& a : {E2eEnv::Get().wine(), std::string("reg"), std::string("add"),
                                 std::string("HKCU\\Control Panel\\Desktop"), std::string("/v"),
                                 std::string("LogPixels"), std::string("/t"), std::string("REG_DWORD"),
                                 std::string("/d"), std::to_string(dpi), std::string("/f")}) {
      argv.push_back(a);
    }
    CommandResult r = RunCommand(argv, 60000, false, true);
    if (r.exit_code != 0) throw E2eError("cannot set LogPixels: " + r.output);
  }

 private:
  std::string path_;
  std::map<std::string, std::string> vars_;
};

// On a clean Windows only the system's DLLs are there: the same holds in a
// new prefix in which Wine's own library DLLs are switched off. The programs
// of the unpacked zip start there, Lumask converts and Pixconv answers; then
// at 150 % (LogPixels 144) the main windows are shown again and kept as
// screenshots beside those at 100 %.
TEST_F(PackageTest, TheUnpackedProgramsWorkInAFreshPrefixWithoutWinesOwnDllsAt100And150Percent) {
  const std::string unpacked = Unpacked();
  const std::string root = unpacked + "/Vemtra";
  const WineLibraries wine = WinesOwnLibraryDlls();
  std::cerr << "[e2e] Wine's own library DLLs switched off in the fresh prefix:";
  for (const std::string& dll : wine.switched_off) std::cerr << " " << dll;
  std::cerr << "\n[e2e] left on, Wine's own DLLs need them:";
  for (const std::string& dll : wine.needed_by_wine) std::cerr << " " << dll;
  std::cerr << "\n";

  const FreshPrefix prefix(temp.path() + "/prefix", wine.switched_off);
  Driver fresh(prefix.vars());
  const std::string folder = ToWinPath(root);

  // Lumask: the quality file and the BMP in, the JPEG out.
  WriteFile(root + "/ForLumask.txt", "90");
  ASSERT_EQ(RunCommand({"convert", "-size", "64x48", "gradient:red-blue", "-type", "TrueColor",
                        "BMP3:" + root + "/■ToJpgBmpForPX.bmp"},
                       60000, false, true)
                .exit_code,
            0);
  const int lumask = fresh.start(ToWinPath(root + "/Lumask.exe"), folder);
  EXPECT_EQ(fresh.waitExit(lumask, 60000), 0);
  const CommandResult jpeg = RunCommand({"identify", "-format", "%m %w %h", root + "/■ToJpgJpgForPLK.jpg"}, 60000,
                                        false, true);
  EXPECT_EQ(jpeg.output, "JPEG 64 48") << "Lumask converts";

  // Pixconv: a PNG becomes a BMP.
  ASSERT_EQ(RunCommand({"convert", "-size", "40x30", "gradient:yellow-green", temp.path() + "/in.png"}, 60000, false,
                       true)
                .exit_code,
            0);
  {
    PixconvClient client(prefix.vars());
    ASSERT_EQ(client.Call({"start", ToWinPath(root + "/部品/Pixconv.exe")}), "found") << "Pixconv starts";
    client.Call({"convert", ToWinPath(temp.path() + "/out.bmp"), ToWinPath(temp.path() + "/in.png")}, 60000);
    const CommandResult bmp = RunCommand({"identify", "-format", "%m %w %h", temp.path() + "/out.bmp"}, 60000, false,
                                         true);
    EXPECT_EQ(bmp.output.substr(0, 3), "BMP") << "Pixconv answers: " << bmp.output;
    EXPECT_EQ(bmp.output.substr(bmp.output.find(' ') + 1), "40 30") << bmp.output;
    for (const WindowFacts& w : fresh.windows()) {
      if (w.cls == "ModelApp") fresh.kill(w.pid);
    }
  }

  // The recorder and the editor, one at a time, at 100 % and at 150 %:
  // screenshots kept, and every control's text compared.
  struct Program {
    const char* exe;
    const char* title;
    const char* label;
  };
  for (const Program& p : {Program{"Vemtra.exe", "Vemtra_Free", "recorder"}, Program{"Vemtra_Editor.exe", "", "editor"}}) {
    std::map<int, ShownControl> controls[2];
    Shot shots[2];
    for (int scale : {0, 1}) {
      const std::string dpi = scale ? "144" : "96";
      SCOPED_TRACE(std::string(p.exe) + " at LogPixels " + dpi);
      prefix.SetLogPixels(std::stoi(dpi));
      const int pid = fresh.start(ToWinPath(root + "/" + p.exe), folder);
      const Hwnd window = fresh.waitWindow("NORMAL0", p.title, pid, 60000);
      shots[scale] = SettledScreen(std::string(p.label) + "-screen-" + dpi);
      const Rect r = fresh.rect(window);
      SaveScreenshotOf(std::string(p.label) + "-" + dpi, r.left, r.top, r.right, r.bottom);
      controls[scale] = ShownControls(fresh, window);
      EXPECT_TRUE(fresh.running(pid));
      fresh.kill(pid);
      fresh.waitExit(pid, 30000);
    }
    ExpectSameTexts(p.exe, controls[0], shots[0], controls[1], shots[1]);
  }
}

}  // namespace
