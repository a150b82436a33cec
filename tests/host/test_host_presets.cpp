// "presets list" and "presets show" run as a user runs them, on the preset folder an instance of the plug-in
// fills with the factory presets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "HostProgram.h"
#include "tests/common/FileBytes.h"

namespace {

namespace fs = std::filesystem;

class HostPresetsTest : public HostProgramTest {
protected:
  HostPresetsTest() : HostProgramTest("host_presets") {}

  void SetUp() override {
    HostProgramTest::SetUp();
    fs::remove_all(mScratch / "appdata" / "TolvaAudio");
  }

  fs::path Presets() const { return mScratch / "appdata" / "TolvaAudio" / "Varomindel" / "Presets"; }

  // Creates an instance, which installs the factory files.
  void Instantiate() { ASSERT_EQ(Host("info").status, 0); }
};

void ExpectAll(const HostRun& run, const std::vector<std::string>& pieces) {
  for (const std::string& piece : pieces) EXPECT_NE(run.out.find(piece), std::string::npos) << piece << "\n" << run.out;
}

TEST_F(HostPresetsTest, ListShowsTheFactoryBankAndWhatIsNotRead) {
  const HostRun before = Host("presets list");
  ASSERT_EQ(before.status, 0) << before.out;
  ExpectAll(before, {"User bank: empty", "Factory bank: empty", "Quick presets: none"});

  Instantiate();
  WriteFileBytes(Presets() / "UBC.pre", std::vector<uint8_t>(256, 0));  // a header and no chunk
  fs::create_directories(Presets() / "UA.slo");
  const HostRun json = Host("presets list --json");
  ASSERT_EQ(json.status, 0) << json.out;
  ExpectAll(json, {
      "\"folder\":\"" + Presets().string() + "\"",
      R"({"bank":"U","slots":[]})",
      R"({"code":"FA","slotFile":true,"name":"Standard","description":"Standard settings","presets":[{"code":"FAA","name":"Default settings","description":"These are the plugin default\r\nsettings\r\n"}]})",
      R"({"code":"FFH","name":"HiHats / Cymbals","description":"Ready to start settings"}]})",
      R"({"file":"UA.slo","reason":"a folder"})",
      R"({"file":"UBC.pre","reason":"256 bytes; a preset file has at least 257"})",
  });

  const HostRun text = Host("presets list");
  ASSERT_EQ(text.status, 0) << text.out;
  ExpectAll(text, {"  FD   Deficiency  -  Deficiency correcting filter / presets\n",
                   "    FEB  Muddy  -  10-300Hz\n", "  UBC.pre  256 bytes; a preset file has at least 257\n"});
}

TEST_F(HostPresetsTest, ShowGivesTheHeaderFiltersAndChangedParameters) {
  Instantiate();
  const HostRun json = Host("presets show --json '" + (Presets() / "FFG.pre").string() + "'");
  ASSERT_EQ(json.status, 0) << json.out;
  ExpectAll(json, {
      R"("kind":"preset","header":{"magic":"PRSP","name":"Piano","description":"Ready to start settings"})",
      R"("size":3112,"complete":true,"version":"1.2.1","presetCode":"FFG")",
      R"("type":5,"model":0,"order":1,"frequency":5000,"gain":3.1535,"quality":1,"ripple":0.1,"channel":2)",
  });
  // FFG keeps the default FFT size.
  EXPECT_EQ(json.out.find(R"({"index":125,)"), std::string::npos);
  ExpectAll(json, {R"({"index":134,"name":"Menu mask","value":2072115964,"default":2072115956})"});

  const HostRun text = Host("presets show '" + (Presets() / "FBA.pre").string() + "'");
  ASSERT_EQ(text.status, 0) << text.out;
  ExpectAll(text, {"Name:         Bass 10-250Hz\n", "Filters:      0\n", "FFT Size                     8 \"32768\""});

  const HostRun slot = Host("presets show '" + (Presets() / "FF.slo").string() + "'");
  ASSERT_EQ(slot.status, 0) << slot.out;
  ExpectAll(slot, {"Kind:         slot file\n", "Description:  Ready to start settings for / instruments and vocals\n"});
  EXPECT_EQ(slot.out.find("State chunk"), std::string::npos);
}

// A filter's line names the model and order of every type, and the ripple only for the models that read it: two
// filters that sound different never read the same.
TEST_F(HostPresetsTest, AFiltersLineNamesEverySettingThatShapesItsSound) {
  const struct {
    const char* description;
    const char* line;
  } kFilters[] = {
      {"type=BAND,freq=640,gain=-4,order=3,model=BESSEL,ripple=2", "BAND 640 Hz, -4.0 dB, Q 2, BESSEL, order 3"},
      {"type=BAND,freq=300,gain=-3,q=1.5", "BAND 300 Hz, -3.0 dB, Q 1.5, BUTTER, order 1"},
      {"type=LOW CUT,freq=100,model=CHEBY I", "LOW CUT 100 Hz, CHEBY I, order 1, ripple 0.1 dB"},
      {"type=HIGH SHELF,freq=8000,gain=4,model=CHEBY II,ripple=40,order=4",
       "HIGH SHELF 8000 Hz, +4.0 dB, CHEBY II, order 4, ripple 40 dB"},
      {"type=NOTCH,freq=50,q=10,model=LEGEND", "NOTCH 50 Hz, Q 10, LEGEND, order 1"},
      {"type=HIGH CUT,freq=12000,order=8", "HIGH CUT 12000 Hz, BUTTER, order 8"},
  };
  std::string filters;
  for (const auto& f : kFilters) filters += std::string(" --filter '") + f.description + "'";
  const HostRun saved = Host("save-state --out '" + Path("filters.bin") + "'" + filters);
  ASSERT_EQ(saved.status, 0) << saved.out;
  const HostRun text = Host("presets show '" + Path("filters.bin") + "'");
  const HostRun json = Host("presets show --json '" + Path("filters.bin") + "'");
  for (size_t i = 0; i < std::size(kFilters); ++i) {
    const std::string line = std::string(kFilters[i].line) + ", L+R/M+S, automation channel 0";
    ExpectAll(text, {"  " + std::to_string(i + 1) + "  " + line + "\n"});
    ExpectAll(json, {"{\"text\":\"" + line + "\","});
  }
}

TEST_F(HostPresetsTest, ShowRefusesFilesTheStoreDoesNotReadAndMarksCutChunks) {
  Instantiate();
  const std::vector<uint8_t> ffa = ReadFileBytes(Presets() / "FFA.pre");
  WriteFileBytes(mScratch / "short.pre", std::vector<uint8_t>(ffa.begin(), ffa.begin() + 256));
  WriteFileBytes(mScratch / "cut.pre", std::vector<uint8_t>(ffa.begin(), ffa.begin() + 600));
  WriteFileBytes(mScratch / "QA.pre", {'Z', 'M', 'S', 'R'});
  std::vector<uint8_t> foreign = ffa;
  foreign[256] = 'X';
  WriteFileBytes(mScratch / "foreign.pre", foreign);

  const HostRun cut = Host("presets show --json '" + Path("cut.pre") + "'");
  ASSERT_EQ(cut.status, 0) << cut.out;
  ExpectAll(cut, {R"("complete":false)", R"("parametersRead":0)"});
  const struct {
    const char* file;
    std::string message;
  } refused[] = {
      {"short.pre", "not read as a preset file (256 bytes; a preset file has at least 257)"},
      {"QA.pre", "not read as a quick preset file (4 bytes; a quick preset has at least 5)"},
      {"foreign.pre", "the state chunk does not begin with \"ZMSR\""},
      {"missing.pre", "cannot read " + Path("missing.pre") + ": No such file or directory"},
  };
  for (const auto& r : refused) {
    const HostRun run = Host("presets show '" + Path(r.file) + "'");
    EXPECT_EQ(run.status, 1) << r.file;
    EXPECT_NE(run.out.find(r.message), std::string::npos) << run.out;
  }
}

TEST_F(HostPresetsTest, AnEventScriptSavesAPresetAndLoadsItBackAfterAFactoryPreset) {
  // The preset manager at its place in the 1024 x 600 editor, opened by the PRESETS button of the preset row.
  const std::string script = R"(press 193 476     # PRESETS
release 193 476
press 120 96      # slot row B
release 120 96
press 345 112     # preset row C
release 345 112
press 325 297     # SAVE
release 325 297
frames 40         # the confirmation closes itself
press 133 43      # FACTORY
release 133 43
press 345 80      # preset row A: FBA
release 345 80
press 270 297     # LOAD
release 270 297
press 57 43       # USER
release 57 43
press 345 112     # preset row C: UBC
release 345 112
press 270 297     # LOAD
release 270 297
)";
  WriteFileBytes(Path("events.txt"), std::vector<uint8_t>(script.begin(), script.end()));
  const HostRun run = Host("render-editor --set Gain=-12 --events '" + Path("events.txt") + "' --out '" +
                           Path("editor.png") + "' --save-state '" + Path("after.bin") + "'");
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<uint8_t> file = ReadFileBytes(Presets() / "UBC.pre");
  ASSERT_GT(file.size(), 256u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 4)), "(unnamed)");
  std::vector<uint8_t> saved(file.begin() + 256, file.end());
  std::vector<uint8_t> after = ReadFileBytes(Path("after.bin"));
  ASSERT_EQ(after.size(), saved.size());
  // Saved under the code the instance had, loaded back under the preset's own; nothing else differs.
  EXPECT_EQ(std::string(saved.begin() + 8, saved.begin() + 11), "FAA");
  EXPECT_EQ(std::string(after.begin() + 8, after.begin() + 11), "UBC");
  std::copy(saved.begin() + 8, saved.begin() + 12, after.begin() + 8);
  EXPECT_EQ(after, saved);
  // "Gain" (121), last among the stored values; FBA had brought its default 0 dB in between.
  double gain = 0.0;
  std::memcpy(&gain, after.data() + after.size() - (264 - 121) * 8, sizeof gain);
  EXPECT_EQ(gain, -12.0);
}

TEST_F(HostPresetsTest, WithoutAnApplicationDataFolderNothingIsListedOrWritten) {
  const fs::path work = mScratch / "work";
  fs::create_directories(work);
  std::optional<std::string> saved[3];
  const char* names[3] = {"VAROMINDEL_APPDATA", "XDG_CONFIG_HOME", "HOME"};
  for (int i = 0; i < 3; ++i) {
    if (const char* value = std::getenv(names[i])) saved[i] = value;
    unsetenv(names[i]);
  }
  const fs::path previous = fs::current_path();
  fs::current_path(work);
  const HostRun run = Host("presets list");
  // An instance started there writes no factory file into its working folder either.
  const HostRun info = Host("info");
  fs::current_path(previous);
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) setenv(names[i], saved[i]->c_str(), 1);
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("no preset folder"), std::string::npos) << run.out;
  EXPECT_EQ(info.status, 0) << info.out;
  EXPECT_TRUE(fs::is_empty(work));
}

// A state saved through any plug-in file is shown as process --state reads it: bare, or behind the VST2 file's
// eight bytes.
TEST_F(HostPresetsTest, ShowReadsAStateSavedThroughEachPlugInFile) {
  const struct {
    const char* file;
    const char* kind;
    const char* kindText;
  } kCases[] = {
      {"Varomindel-vst3.so", "quickPreset", "quick preset (a bare state chunk)"},
      {"Varomindel-vst2.so", "vst2State", "state as the VST2 file saves it (8 bytes, then the state chunk)"},
      {"Varomindel-aax.so", "quickPreset", "quick preset (a bare state chunk)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Host("save-state --set Gain=-3 --plugin '" + kPluginDir + "/" + c.file + "' --out '" + Path("state.bin") +
                   "'").status,
              0);
    const HostRun text = Host("presets show '" + Path("state.bin") + "'");
    ASSERT_EQ(text.status, 0) << text.out;
    ExpectAll(text, {std::string("Kind:         ") + c.kindText + "\n", "  121  Gain                         -3 "});
    const HostRun json = Host("presets show --json '" + Path("state.bin") + "'");
    ASSERT_EQ(json.status, 0) << json.out;
    ExpectAll(json, {std::string(R"("kind":")") + c.kind + "\"", R"("complete":true)", R"("name":"Gain","value":-3,)"});
  }
}

// When an instance cannot write every factory preset the folder lacks, the host says how many and why: a write that
// fails part-way (a file-size limit stands in for a full disk, and holds for root too), a folder in a file's place,
// and a preset folder that cannot be made.
TEST_F(HostPresetsTest, FactoryPresetsAnInstanceCouldNotInstallAreReportedWithTheReason) {
  const struct {
    const char* what;
    const char* command;  // run through the shell in the scratch folder
    std::string blocker;  // a file made before, in the folder's place; empty for none
    bool folderInPresetsPlace;
    std::string report;   // empty: none
  } kCases[] = {
      {"a folder that takes them", "$H info", "", false, ""},
      {"writes cut at 1 KiB", "ulimit -f 2; trap '' XFSZ; exec $H info", "", false,
       "could not install 40 of the 46 factory presets missing from " + Presets().string() +
           " (the first, FAA.pre: File too large)"},
      {"a folder named as a preset", "$H info", "", true,
       "could not install 1 of the 46 factory presets missing from " + Presets().string() +
           " (the first, FAA.pre: Is a directory)"},
      {"a file in the data folder's place", "$H info", (mScratch / "appdata" / "TolvaAudio").string(), false,
       "could not install its factory presets: no preset folder: " + Presets().string() + " does not exist and " +
           (mScratch / "appdata" / "TolvaAudio").string() + " is a file, not a folder"},
      // There the folder is not missing: a file holds its name.
      {"a file in the preset folder's own place", "$H info", Presets().string(), false,
       "could not install its factory presets: no preset folder: " + Presets().string() + " is a file, not a folder"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(mScratch / "appdata" / "TolvaAudio");
    if (!c.blocker.empty()) {
      fs::create_directories(fs::path(c.blocker).parent_path());
      WriteFileBytes(c.blocker, {0});
    }
    if (c.folderInPresetsPlace) fs::create_directories(Presets() / "FAA.pre");
    const HostRun run = InScratch(c.command);
    ASSERT_EQ(run.status, 0) << run.out;
    if (c.report.empty()) {
      EXPECT_FALSE(Has(run, "factory presets")) << run.out;
    } else {
      EXPECT_TRUE(Has(run, "varomindel-host: warning: the plug-in " + c.report + "\n")) << run.out;
    }
  }
}

// A name is shown as it is where it is UTF-8 text; control characters (a terminal would act on them) and bytes that
// are no UTF-8 are shown as \xNN.
TEST_F(HostPresetsTest, NamesThatAreNoTextAreShownEscaped) {
  Instantiate();
  std::vector<uint8_t> file = ReadFileBytes(Presets() / "FAA.pre");
  const std::string name = "Bad\x1B[31mname\xFF\xC3\xA9t\xC3";
  std::fill(file.begin() + 4, file.begin() + 4 + 64, 0);
  std::copy(name.begin(), name.end(), file.begin() + 4);
  WriteFileBytes(Presets() / "FAA.pre", file);
  const struct {
    const char* command;
    const char* shown;
  } kCases[] = {
      {"presets list", "    FAA  Bad\\x1B[31mname\\xFF\xC3\xA9t\\xC3  -  These are"},
      {"presets list --json", "\"code\":\"FAA\",\"name\":\"Bad\\\\x1B[31mname\\\\xFF\xC3\xA9t\\\\xC3\""},
      {"presets show", "Name:         Bad\\x1B[31mname\\xFF\xC3\xA9t\\xC3\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.command);
    const bool show = std::strcmp(c.command, "presets show") == 0;
    const HostRun run = Host(std::string(c.command) + (show ? " '" + (Presets() / "FAA.pre").string() + "'" : ""));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(c.shown), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
    EXPECT_EQ(run.out.find('\xFF'), std::string::npos);
  }
}

// Where the application-data folder is known but the preset folder cannot be made in it, the listing says what
// stops it instead of calling the folder unknown.
TEST_F(HostPresetsTest, AFolderThatCannotBeMadeIsToldApartFromAnUnknownOne) {
  WriteFileBytes(mScratch / "blocker", std::vector<uint8_t>(4, 0));
  setenv("VAROMINDEL_APPDATA", (mScratch / "blocker" / "data").c_str(), 1);
  const HostRun run = Host("presets list");
  setenv("VAROMINDEL_APPDATA", (mScratch / "appdata").c_str(), 1);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("no preset folder: " + (mScratch / "blocker").string() +
                         "/data/TolvaAudio/Varomindel/Presets does not exist and " + (mScratch / "blocker").string() +
                         " is a file, not a folder"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("unknown"), std::string::npos) << run.out;
}

}  // namespace
