// The release package: Vemtra.zip, made twice from the product folder the
// build assembled, is the same bytes both times; unpacked into a fresh
// folder it holds that product folder and the read-me, and the programs
// start from it under Wine.
#include <filesystem>
#include <map>

#include "e2e_env.h"
#include "e2e_test.h"

using namespace vemtra_e2e;
namespace fs = std::filesystem;

namespace {

constexpr char kReadme[] = "はじめにお読みください.txt";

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

}  // namespace
