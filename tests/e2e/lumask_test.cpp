// Lumask.exe under Wine, started in a product folder as the recorder starts
// it: the quality file and the BMP in, the JPEG out.
#include <iostream>

#include "e2e_test.h"

using namespace vemtra_e2e;

namespace {

constexpr char kQuality[] = "ForLumask.txt";
constexpr char kBmp[] = "■ToJpgBmpForPX.bmp";
constexpr char kJpg[] = "■ToJpgJpgForPLK.jpg";

class LumaskTest : public E2eTest {
 protected:
  ProductFolder folder{"Vemtra"};

  // Runs Lumask once; it must end by itself, showing nothing.
  void Convert() {
    const int pid = driver().start(folder.exe("Lumask.exe"), folder.winPath());
    EXPECT_EQ(driver().waitExit(pid, 60000), 0);
    EXPECT_EQ(driver().findWindow("#32770", "", pid), 0u) << "no message";
  }
  std::string Jpg() const { return folder.file(kJpg); }
  // Mean difference of the JPEG from the source picture, 0 … 1.
  double Difference(const std::string& source) {
    CommandResult r = RunCommand({"compare", "-metric", "MAE", Jpg(), source, "null:"}, 60000, false, true);
    const size_t open = r.output.find('(');
    if (open == std::string::npos) throw E2eError("compare: " + r.output);
    return std::stod(r.output.substr(open + 1));
  }
};

TEST_F(LumaskTest, QualityFromTheFileTakesEffectAndTheJpegIsUpright) {
  // A picture with a red corner at the top left and a blue bar at the bottom,
  // as the recorder writes it: 24 bits, rows from the lowest.
  const std::string source = folder.file("source.png");
  ASSERT_EQ(RunCommand({"convert", "-size", "321x201", "gradient:#406080-#c0a040", "-fill", "#e01010", "-draw",
                        "rectangle 0,0 80,50", "-fill", "#1020e0", "-draw", "rectangle 0,170 320,200", source},
                       60000, false, true)
                .exit_code,
            0);
  ASSERT_EQ(RunCommand({"convert", source, "-type", "TrueColor", "BMP3:" + folder.file(kBmp)}, 60000, false, true)
                .exit_code,
            0);
  struct Case {
    std::string text;
    double tolerance;
  };
  long sizes[3] = {};
  int n = 0;
  for (const Case& c : {Case{std::string("10\0", 3), 0.05}, Case{std::string("90\0", 3), 0.02}, Case{"100", 0.02}}) {
    WriteFile(folder.file(kQuality), c.text);
    WriteFile(Jpg(), "an older result");  // replaced
    Convert();
    CommandResult facts = RunCommand({"identify", "-format", "%m %w %h %[colorspace]", Jpg()}, 60000, false);
    EXPECT_EQ(facts.output, "JPEG 321 201 sRGB") << "quality " << c.text.c_str();
    EXPECT_LT(Difference(source), c.tolerance) << "quality " << c.text.c_str() << " decodes to the picture, upright";
    CommandResult ff = RunCommand({"ffmpeg", "-v", "error", "-i", Jpg(), "-f", "null", "-"}, 60000, false, true);
    EXPECT_EQ(ff.exit_code, 0) << ff.output;
    sizes[n++] = static_cast<long>(ReadFile(Jpg()).size());
  }
  std::cerr << "[e2e] Lumask, 321 x 201: quality 10 " << sizes[0] << " bytes, 90 " << sizes[1] << ", 100 " << sizes[2]
            << "\n";
  EXPECT_LT(sizes[0] * 2, sizes[1]) << "quality 10: " << sizes[0] << " bytes, 90: " << sizes[1];
  EXPECT_LT(sizes[1], sizes[2]) << "90: " << sizes[1] << " bytes, 100: " << sizes[2];
  EXPECT_EQ(ReadFile(folder.file(kQuality)), "100") << "the inputs are left as they were";
  EXPECT_TRUE(PathExists(folder.file(kBmp)));
}

TEST_F(LumaskTest, WithoutThePictureNothingIsWrittenAndNothingShown) {
  WriteFile(folder.file(kQuality), std::string("70\0", 3));
  Convert();
  EXPECT_FALSE(PathExists(Jpg()));
}

}  // namespace
