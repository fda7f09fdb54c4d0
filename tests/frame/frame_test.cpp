// The program frame on scripted keys: start-up and its fatal reports, the title screen, the
// keypress wait, the main menu and its wrong-code message, the table-action menu and its
// dispatch, errors inside and outside routines, and the flat flow of jumps back to the menu.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/trap.h"
#include "frame/run.h"
#include "frame/startup.h"
#include "program/program.h"
#include "program/services.h"
#include "support/program_rig.h"
#include "support/screens.h"

namespace {

using testing_support::operator<<;  // names a case in test output

using testing_support::ActionMenuCells;
using testing_support::AnswerAll;
using testing_support::CellRun;
using testing_support::Cp;
using testing_support::ExpectCells;
using testing_support::ExpectScreen;
using testing_support::Join;
using testing_support::kBlackOnCyan;
using testing_support::kBlinkingYellowOnGreen;
using testing_support::kBlinkingYellowOnRed;
using testing_support::kGreenOnRed;
using testing_support::kGreyOnBlack;
using testing_support::kLightRedOnGreen;
using testing_support::kLightRedOnRed;
using testing_support::kMagentaOnBlack;
using testing_support::kRedOnBlack;
using testing_support::kRedOnGreen;
using testing_support::MainMenuScreen;
using testing_support::Outcome;
using testing_support::ProgramRig;
using testing_support::Register;
using testing_support::RowText;
using testing_support::Spaces;
using testing_support::TableLine;
using testing_support::TableLines;
using testing_support::TempDir;

// Shared by the main menu and the table-action menu; the two show it on different backgrounds, red
// and green.
const std::string kWrongCode = " CODICE SBAGLIATO : RIPETI IL NUMERO DELL'OPZIONE SCELTA ! ";
const std::string kActionPrompt = "Indicare il numero dell'opzione scelta (1-3-4-5):  ";

// Whether `note` is the fatal report of error `number`.
bool IsReportOf(const std::string& note, int number) {
  // The location is not compared with a fixed value, since it depends on how far the program got;
  // it must just be a number. "Error 53  at pgm-ctr: 120 " leaves "120" once the head and the
  // closing blank are cut off.
  const std::string head = "Error " + std::to_string(number) + "  at pgm-ctr: ";
  // The length check asks for at least one digit and the closing blank after the head. It has to
  // come before the substr below, whose unsigned length would wrap round on a note that is too
  // short.
  if (!note.starts_with(head) || note.size() < head.size() + 2 || note.back() != ' ') return false;
  const std::string location = note.substr(head.size(), note.size() - head.size() - 1);
  return location.find_first_not_of("0123456789") == std::string::npos;
}

// ---------------------------------------------------------------------------------------------
// Title screen and keypress wait

// A box row of the title screen: the border bytes around 38 inner bytes of `fill`.
std::string BoxRow(const char8_t* left, const char8_t* fill, const char8_t* right) {
  // One border, 38 fill bytes and one border make the 40 columns of the title screen. The index
  // takes the single code page byte that `fill` converts to.
  return Cp(left) + std::string(38, Cp(fill)[0]) + Cp(right);
}

// The title screen's 23 rows: the cyan box and its red and magenta texts.
std::vector<CellRun> TitleCells() {
  // A row in several colours is given as runs that join without a gap. Row 10 has 12 box columns,
  // 16 red-on-black ones from column 13 and 12 box columns again from column 29, which ends at 40.
  const int box = kBlackOnCyan;
  std::vector<CellRun> cells = {
      {1, 1, BoxRow(u8"╔", u8"═", u8"╗"), box},
      {2, 1, Cp(u8"║") + Spaces(14) + "QUARVELLO" + Spaces(15) + Cp(u8"║"), box},
      {7, 1, Cp(u8"║") + Spaces(15) + "VELDORAN" + Spaces(15) + Cp(u8"║"), box},
      {8, 1, BoxRow(u8"╠", u8"═", u8"╣"), box},
      {10, 1, Cp(u8"║           "), box},
      {10, 13, "    TESSORIA    ", kRedOnBlack},
      {10, 29, Cp(u8"           ║"), box},
      {11, 1, Cp(u8"║      "), box},
      {11, 8, Spaces(27), kRedOnBlack},
      {11, 35, Cp(u8"     ║"), box},
      {12, 1, Cp(u8"║     "), box},
      {12, 7, "NELLE SCUOLE STATALI ITALIANE", kRedOnBlack},
      {12, 36, Cp(u8"    ║"), box},
      {14, 1, Cp(u8"║      "), box},
      {14, 8, "A N N U A R I O    2 0 0 6 ", kMagentaOnBlack},
      {14, 35, Cp(u8"     ║"), box},
      {15, 1, Cp(u8"║       "), box},
      {15, 9, " (anno scolastico 05/06)", kMagentaOnBlack},
      {15, 33, Cp(u8"       ║"), box},
      {18, 1, Cp(u8"║              a cura di               ║"), box},
      {19, 1, Cp(u8"║") + Spaces(15) + "BRONDELL" + Spaces(15) + Cp(u8"║"), box},
      {20, 1, BoxRow(u8"╠", u8"═", u8"╣"), box},
      {22, 1, Cp(u8"║ "), box},
      {22, 3, "  PREMERE UN TASTO PER CONTINUARE   ", kRedOnBlack},
      {22, 39, Cp(u8" ║"), box},
      {23, 1, BoxRow(u8"╚", u8"═", u8"╝"), box},
  };
  // These nine rows are blank inside the frame; with the fourteen listed above they make up the
  // 23.
  for (int row : {3, 4, 5, 6, 9, 13, 16, 17, 21})
    cells.push_back({row, 1, BoxRow(u8"║", u8" ", u8"║"), box});
  return cells;
}

// StartUp is run on its own, without the main menu after it, so the state it leaves can be
// checked: the title still on screen, the keypress handler active and the register open for the
// code that follows.
TEST(TitleScreen, ShowsTwentyThreeFramedRowsOnTheFortyColumnCyanScreen) {
  ProgramRig rig;
  rig.dir.Write("ANAG06", Register());
  rig.keys.Type("x");
  const Outcome out = rig.Until([&] { frame::StartUp(rig.p); });
  ASSERT_FALSE(out.ended) << out.note;
  ASSERT_FALSE(out.out_of_keys);

  ExpectScreen(rig.con.screen(), 40, TitleCells(), kBlackOnCyan);  // rows 24 and 25 cyan too
  EXPECT_EQ(rig.con.CursorRow(), 24);
  EXPECT_EQ(rig.con.CursorColumn(), 1);
  // One screen is kept for each key the program reads, as it stood when the key was asked for. A
  // single entry means a single wait, and its equality with the final screen shows that nothing
  // was drawn after the key.
  ASSERT_EQ(rig.keys.screens.size(), 1u);
  EXPECT_TRUE(rig.keys.screens[0] == rig.con.screen()) << "the key ends a complete title screen";
  EXPECT_EQ(rig.trap.ActiveHandler(), program::kKeypressHandler);
  EXPECT_TRUE(rig.files.IsOpen(program::kRegisterFile)) << "the register stays open";
}

struct WaitCase {
  const char* name;
  std::vector<std::string> keys;
  std::size_t left;  // keys still waiting afterwards
};

class FrameKeypressWait : public ::testing::TestWithParam<WaitCase> {};

TEST_P(FrameKeypressWait, TakesOneKeySilentlyAndInstallsItsHandler) {
  const WaitCase& c = GetParam();
  ProgramRig rig;
  // Another handler is active beforehand, so finding the keypress handler afterwards shows that
  // the wait itself installed it.
  rig.trap.InstallErrorHandler(program::kStartUpHandler);
  // The cursor is put away from its home position, so that a wait which moved it would be noticed.
  rig.con.MoveCursor(5, 7);
  for (const std::string& k : c.keys) rig.keys.Key(k);
  const console::Screen before = rig.con.screen();

  const Outcome out = rig.Until([&] { program::KeypressWait(rig.p); });

  EXPECT_FALSE(out.out_of_keys);
  EXPECT_EQ(rig.keys.Left(), c.left);
  EXPECT_EQ(rig.trap.ActiveHandler(), program::kKeypressHandler);
  EXPECT_TRUE(rig.con.screen() == before) << "nothing is shown";
  EXPECT_EQ(rig.con.CursorRow(), 5);
  EXPECT_EQ(rig.con.CursorColumn(), 7);
  EXPECT_FALSE(rig.con.CursorVisible());
}

// Function and cursor keys are two bytes beginning with NUL, so their strings need an explicit
// length; built from the literal alone they would be empty. Such a pair counts as one key, which
// is why none is left. Of two keys typed ahead the second must remain for the next reader.
INSTANTIATE_TEST_SUITE_P(
    Frame, FrameKeypressWait,
    ::testing::Values(WaitCase{"Letter", {"a"}, 0}, WaitCase{"Enter", {"\r"}, 0},
                      WaitCase{"FunctionKey", {std::string("\0;", 2)}, 0},
                      WaitCase{"CursorKey", {std::string("\0H", 2)}, 0},
                      WaitCase{"KeysTypedAheadAreTakenOneAtATime", {"a", "b"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Start-up failures

struct StartUpCase {
  const char* name;
  // Puts a faulty register into the run's folder, or leaves it out, before the program starts.
  std::function<void(const TempDir&)> prepare;
  int number;
  bool explained;  // a register that was never opened gets a line of explanation
};

class FrameStartUp : public ::testing::TestWithParam<StartUpCase> {};

TEST_P(FrameStartUp, RegisterFailureEndsWithTheReportOfItsOwnError) {
  const StartUpCase& c = GetParam();
  ProgramRig rig;
  c.prepare(rig.dir);
  rig.keys.Type("x");

  const Outcome out = rig.RunProgram();

  ASSERT_TRUE(out.ended);
  EXPECT_EQ(out.status, 1);
  // Standard error: the report, then the explanation on a line of its own when there is one.
  const std::string report = out.note.substr(0, out.note.find('\n'));
  // The note holds a line break only when an explanation follows. Without one, find returns npos
  // and the substr above takes the whole note as the report.
  EXPECT_TRUE(IsReportOf(report, c.number)) << '"' << out.note << '"';
  // The explanation names the resolved folder, so the expected path is resolved as well; a
  // temporary directory reached through a symbolic link would otherwise compare unequal.
  const std::string folder = std::filesystem::canonical(rig.dir.path()).string();
  EXPECT_EQ(out.note,
            c.explained ? report + "\n" + frame::MissingRegisterNote(c.number, folder) : report);
  // Nothing but the report, after a line break, in light grey on black; no title screen.
  ExpectScreen(rig.con.screen(), 80, {{2, 1, report, kGreyOnBlack}}, kGreyOnBlack);
  // The key typed in advance is still there, so the program ended without stopping at the title
  // screen's wait.
  EXPECT_EQ(rig.keys.Left(), 1u) << "no key was waited for";
}

// The wording depends on the error number: 53 says that the file is missing, 75 that it could not
// be opened. The folder and the hint about the option are the same in both.
TEST(FrameStartUp, ExplanationNamesTheFileTheFolderAndTheOption) {
  EXPECT_EQ(frame::MissingRegisterNote(53, "/srv/annuario"),
            "annuario: manca il file ANAG06 (l'anagrafe delle diocesi) nella cartella "
            "/srv/annuario; per un'altra cartella: annuario --dati CARTELLA");
  EXPECT_EQ(frame::MissingRegisterNote(75, "/srv/annuario"),
            "annuario: non si riesce ad aprire il file ANAG06 (l'anagrafe delle diocesi) nella "
            "cartella /srv/annuario; per un'altra cartella: annuario --dati CARTELLA");
}

// A register of 226 records whose last number is missing.
std::string RegisterOneNumberShort() {
  std::string r = Register();
  // Cutting at the last comma removes the final number together with its line end, which the next
  // line puts back. The file is then well formed up to the point where the last read finds
  // nothing.
  r.erase(r.rfind(','));
  return r + "\r\n";
}

// A register that is absent or is a folder fails on opening and is explained. An empty or short
// one opens and fails while it is read, both times with 62, and gets the bare report.
INSTANTIATE_TEST_SUITE_P(
    Frame, FrameStartUp,
    ::testing::Values(
        StartUpCase{"MissingRegister", [](const TempDir&) {}, 53, true},
        StartUpCase{"EmptyRegister", [](const TempDir& d) { d.Write("ANAG06", ""); }, 62, false},
        StartUpCase{"RegisterOneNumberShort",
                    [](const TempDir& d) { d.Write("ANAG06", RegisterOneNumberShort()); }, 62,
                    false},
        StartUpCase{
            "RegisterIsAFolder",
            [](const TempDir& d) { std::filesystem::create_directory(d.path() / "ANAG06"); }, 75,
            true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Main menu

TEST(MainMenu, FirstArrivalIsBlackInTheColoursOfTheWidthSwitchAndFiveEnds) {
  ProgramRig rig;
  rig.dir.Write("ANAG06", Register());
  rig.keys.Type("x");
  // The number of keys queued so far is also the index of the screen on which the next key will be
  // read. Here "x" is key 0, so `menu` is 1 and screens[1] shows the menu waiting for its answer.
  // Other tests below use the same idiom.
  const std::size_t menu = rig.keys.Left();
  rig.keys.Answer("5");

  const Outcome out = rig.RunProgram();

  EXPECT_TRUE(out.ended);
  EXPECT_EQ(out.status, 0);
  ASSERT_GT(rig.keys.screens.size(), menu);
  ExpectScreen(rig.keys.screens[menu], 80, MainMenuScreen(), kGreyOnBlack);
  // The services must be taken down before the count is read, because files can stay open until
  // then even though the program has ended.
  rig.TakeDown();
  EXPECT_EQ(rig.disk.open, 0) << "the end closes every file";
}

TEST(MainMenu, LaterArrivalIsTheSameMenuOnRedOnBlackBlanks) {
  ProgramRig rig;
  rig.dir.Write("ANAG06", Register());
  rig.dir.Write("N061", TableLines(83));
  rig.keys.Type("x");
  // National scope, then 4 at the table-action menu, which leads back to the main menu. With "x"
  // and an Enter after each answer, that is five keys, so the second menu is on screens[5].
  AnswerAll(rig.keys, {"1", "4"});
  const std::size_t menu = rig.keys.Left();
  rig.keys.Answer("5");

  const Outcome out = rig.RunProgram();

  EXPECT_TRUE(out.ended);
  ASSERT_GT(rig.keys.screens.size(), menu);
  ExpectScreen(rig.keys.screens[menu], 80, MainMenuScreen(), kRedOnBlack);
}

TEST(MainMenu, WrongAnswersLeaveOneMessageOnRow23AndThePromptOnRow21) {
  ProgramRig rig;
  rig.dir.Write("ANAG06", Register());
  rig.keys.Type("x");
  // No index is stored before "abc", as the first menu has no message yet. Each later index is
  // taken just before an answer is queued, so its screen shows the effect of the answer before it;
  // the last one, ahead of "5", covers "-1". The first is 5: "x", three letters and Enter come
  // before it.
  std::vector<std::size_t> asked;  // the key that starts each answer after a wrong one
  rig.keys.Answer("abc");
  for (const char* wrong : {"0", "1.5", "", "6", "-1"}) {
    asked.push_back(rig.keys.Left());
    rig.keys.Answer(wrong);
  }
  asked.push_back(rig.keys.Left());
  rig.keys.Answer("5");

  const Outcome out = rig.RunProgram();

  EXPECT_TRUE(out.ended);
  EXPECT_EQ(out.status, 0);
  // A wrong code is reported on the screen alone, without a sound.
  EXPECT_TRUE(rig.tones.played.empty());
  const std::vector<CellRun> after_wrong =
      Join(MainMenuScreen(), {{21, 66, Spaces(3), kLightRedOnRed},  // the blanked old answer
                              {23, 13, kWrongCode, kBlinkingYellowOnRed}});
  for (std::size_t k : asked) {
    SCOPED_TRACE("screen at key " + std::to_string(k));
    ASSERT_GT(rig.keys.screens.size(), k);
    ExpectScreen(rig.keys.screens[k], 80, after_wrong, kGreyOnBlack);
  }
}

// The request does not act where it is typed. The answer "1" is still accepted and the national
// screen is entered and cleared; the program stops when that screen prints its first text, with
// status 0 as in a normal end.
TEST(MainMenu, BreakRequestTypedAtThePromptEndsTheProgramAtTheNextPrintedText) {
  ProgramRig rig;
  rig.dir.Write("ANAG06", Register());
  rig.dir.Write("N061", TableLines(83));
  rig.keys.Type("x");
  rig.keys.Type("\x03");  // Ctrl+Break while the answer is typed
  rig.keys.Answer("1");

  const Outcome out = rig.RunProgram();

  EXPECT_TRUE(out.ended);
  EXPECT_EQ(out.status, 0);
  // The national screen was cleared, and its first text ended the program.
  ExpectScreen(rig.con.screen(), 80, {}, kRedOnBlack);
  // The end comes before the national scope has set its table's file name.
  EXPECT_EQ(rig.p.TableFileName, "");
}

struct RouteCase {
  const char* name;
  std::string answer;
  CellRun sign;  // a text that only the screen reached shows
};

class MainMenuRoute : public ::testing::TestWithParam<RouteCase> {};

// No key follows the answer, so the run halts at the first prompt of the screen reached and that
// screen can be examined. Running out of keys is the expected outcome here, not a failure.
TEST_P(MainMenuRoute, AnswerLeadsToItsScopeScreen) {
  const RouteCase& c = GetParam();
  ProgramRig rig;
  rig.dir.Write("ANAG06", Register());
  rig.dir.Write("N061", TableLines(83));
  rig.keys.Type("x");
  rig.keys.Answer(c.answer);

  const Outcome out = rig.RunProgram();

  EXPECT_TRUE(out.out_of_keys);
  ExpectCells(rig.con.screen(), c.sign.row, c.sign.col, c.sign.text, c.sign.attr);
  EXPECT_EQ(RowText(rig.con.screen(), 23), "") << "no wrong-code message";
}

const CellRun kRegionSign{3, 28, " dati per REGIONE PASTORALE ", kGreenOnRed};

// Answers are read as numbers, not compared as text: "3abc", " 3" and "3.0" all count as 3. A
// fraction such as "1.5" is not rounded to an option but gets the wrong-code message, as the test
// of wrong answers shows.
INSTANTIATE_TEST_SUITE_P(
    MainMenu, MainMenuRoute,
    ::testing::Values(RouteCase{"OneNational",
                                "1",
                                {7, 22, "             dati NAZIONALI            ", kGreenOnRed}},
                      RouteCase{"TwoArea",
                                "2",
                                {5, 15, " dati per circoscrizione: NORD (1) - CENTRO (2) - SUD (3)",
                                 kGreenOnRed}},
                      RouteCase{"ThreeRegion", "3", kRegionSign},
                      RouteCase{"ThreeFollowedByLettersReadsAsThree", "3abc", kRegionSign},
                      RouteCase{"ThreeAfterABlank", " 3", kRegionSign},
                      RouteCase{"ThreePointZero", "3.0", kRegionSign},
                      RouteCase{"FourDiocese", "4", {5, 31, " dati per DIOCESI ", kGreenOnRed}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Table-action menu and dispatch

// The national scope screen under the table-action menu.
std::vector<CellRun> NationalWithActionMenu() {
  return Join({{2, 22, Spaces(16) + "VELDORAN" + Spaces(15), kRedOnBlack},
               {4, 22, "     ANNUARIO ZEB -  edizione 2006     ", kGreenOnRed},
               {7, 22, "             dati NAZIONALI            ", kGreenOnRed}},
              ActionMenuCells());
}

// One run that views the national table after the action-menu answers `actions`.
struct ViewRun {
  Outcome out;
  std::string paper;
  std::vector<console::Screen> screens;  // from the first key after the answers on
};

// Each call has a rig of its own, so runs can be compared without sharing paper, files or keys.
// For one action answer `after` is 5: "x", "1", Enter, the action and Enter. The screens returned
// then start at the first page of the view.
ViewRun ViewNational(std::initializer_list<std::string> actions) {
  ProgramRig rig;
  rig.dir.Write("ANAG06", Register());
  rig.dir.Write("N061", TableLines(83));
  rig.dir.Write("NT061", "Prima riga\r\nSeconda riga\r\n");
  rig.keys.Type("x");
  rig.keys.Answer("1");
  AnswerAll(rig.keys, actions);
  const std::size_t after = rig.keys.Left();
  rig.keys.Type("abcde");  // the five keypresses of a layout-0 view
  rig.keys.Answer("5");
  ViewRun run;
  run.out = rig.RunProgram();
  run.paper = rig.paper.bytes;
  // A run that stopped before the view leaves `screens` empty; without this check the range below
  // would start past its end.
  if (rig.keys.screens.size() > after)
    run.screens.assign(rig.keys.screens.begin() + static_cast<std::ptrdiff_t>(after),
                       rig.keys.screens.end());
  return run;
}

TEST(ActionMenu, TwoPrintsAndViewsExactlyAsThreeDoes) {
  const ViewRun two = ViewNational({"2"});
  const ViewRun three = ViewNational({"3"});

  EXPECT_TRUE(three.out.ended);
  EXPECT_EQ(three.out.status, 0);
  EXPECT_EQ(two.out.status, three.out.status);
  EXPECT_FALSE(three.paper.empty());
  EXPECT_EQ(two.paper, three.paper);
  // The size is asserted first, because an empty or shorter list would make the index below
  // invalid and could let two failed runs compare equal.
  ASSERT_EQ(three.screens.size(), 7u);  // five keypresses, then the main menu's "5" and Enter
  EXPECT_TRUE(two.screens == three.screens);
  EXPECT_EQ(RowText(three.screens[0], 1), TableLine(1)) << "the view follows the printout";
}

TEST(ActionMenu, ThreeSendsOneEndOfLineBeforeTheTablesFirstPrintedLine) {
  // The extra line end stands before the first table line, not after the printout, so the paper
  // starts on a fresh line whatever was on it. Later lines are separated by a single CR LF.
  const ViewRun three = ViewNational({"3"});
  const std::string start = "\r\n" + TableLine(1) + "\r\n" + TableLine(2);
  EXPECT_EQ(three.paper.substr(0, start.size()), start);
  EXPECT_EQ(ViewNational({"1"}).paper, "") << "viewing alone prints nothing";
}

// The answer 7 is refused without leaving the scope, and the next answer, 1, still applies to the
// national table. The menu is asked again at key 5 and the first page stands at key 7. After the
// five keypresses of the view no key is left, so the run stops at the main menu.
TEST(ActionMenu, WrongCodeStaysOnRow23WhileTheMenuIsDrawnAgainThenTheTableIsViewed) {
  ProgramRig rig;
  rig.dir.Write("ANAG06", Register());
  rig.dir.Write("N061", TableLines(83));
  rig.dir.Write("NT061", "Testo\r\n");
  rig.keys.Type("x");
  AnswerAll(rig.keys, {"1", "7"});
  const std::size_t again = rig.keys.Left();
  rig.keys.Answer("1");
  const std::size_t first_page = rig.keys.Left();
  rig.keys.Type("abcde");

  const Outcome out = rig.RunProgram();

  EXPECT_TRUE(out.out_of_keys);
  ASSERT_GT(rig.keys.screens.size(), first_page);
  ExpectScreen(rig.keys.screens[again], 80,
               Join(NationalWithActionMenu(), {{22, 64, Spaces(5), kLightRedOnGreen},
                                               {23, 13, kWrongCode, kBlinkingYellowOnGreen}}),
               kRedOnBlack);
  EXPECT_EQ(RowText(rig.keys.screens[first_page], 1), TableLine(1));
  EXPECT_EQ(RowText(rig.keys.screens[first_page], 23), TableLine(23));
  // After the view: a freshly drawn main menu with no file open.
  ExpectScreen(rig.con.screen(), 80, MainMenuScreen(), kRedOnBlack);
  for (int n : {program::kTableFile, program::kRegisterFile, program::kTextFile})
    EXPECT_FALSE(rig.files.IsOpen(n)) << "file #" << n;
}

// Both tables are opened under kTableFile. Going back with 4 and choosing area 3 must therefore
// leave that number usable for N064, or the error would lead to the main menu instead of the
// action prompt.
TEST(ActionMenu, FourThenAnotherScopeOpensItsTableWithoutError) {
  ProgramRig rig;
  rig.dir.Write("ANAG06", Register());
  rig.dir.Write("N061", TableLines(83));
  rig.dir.Write("N064", TableLines(84));
  rig.keys.Type("x");
  AnswerAll(rig.keys, {"1", "4", "2", "3"});

  const Outcome out = rig.RunProgram();

  EXPECT_TRUE(out.out_of_keys);
  EXPECT_EQ(rig.p.TableFileName, "N064");
  EXPECT_TRUE(rig.files.IsOpen(program::kTableFile));
  ExpectCells(rig.con.screen(), 22, 13, kActionPrompt, kRedOnGreen);
  EXPECT_EQ(RowText(rig.con.screen(), 23), "") << "no error detour";
}

TEST(ActionMenu, FiveEndsTheProgramWithStatusZero) {
  ProgramRig rig;
  rig.dir.Write("ANAG06", Register());
  rig.dir.Write("N061", TableLines(83));
  rig.keys.Type("x");
  AnswerAll(rig.keys, {"1", "5"});

  const Outcome out = rig.RunProgram();

  EXPECT_TRUE(out.ended);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.note, "");
  EXPECT_EQ(rig.disk.open, 2) << "the register and the table stay open until the services go";
  // Ending through this menu does not close the files by itself; destroying the services does.
  rig.TakeDown();
  EXPECT_EQ(rig.disk.open, 0);
  EXPECT_EQ(rig.paper.bytes, "");
}

// ---------------------------------------------------------------------------------------------
// Errors

struct CallCase {
  const char* name;
  // Empty when no handler is installed before the call.
  std::optional<int> handler;
  bool handling;  // an error is already being handled
  int number;
  bool fatal;
};

class FrameCall : public ::testing::TestWithParam<CallCase> {};

// CallRoutine has two ways out after an error. If the active handler can resume, the routine is
// abandoned, the error is returned to the caller and the trap is back in its normal state. If not,
// the program ends with status 1 and the caller does not continue either.
TEST_P(FrameCall, HandsAnErrorRaisedInsideTheRoutineToTheActiveHandler) {
  const CallCase& c = GetParam();
  ProgramRig rig;
  if (c.handler) rig.trap.InstallErrorHandler(*c.handler);
  if (c.handling) {
    // Receiving a first error puts the trap into its handling state, in which the one raised by
    // the routine can no longer be handled.
    ASSERT_TRUE(rig.trap.Receive(console::TrapError{62}));
  }
  // A colour other than the report's and a cursor in the middle of row 10 show that the report
  // sets its own colours and begins after a line break, at row 11, column 1.
  rig.con.SetColour(14, 4);
  rig.con.MoveCursor(10, 5);
  bool routine_went_on = false;
  bool caller_went_on = false;
  std::optional<console::TrapError> error;

  const Outcome out = rig.Until([&] {
    error = program::CallRoutine(rig.p, [&] {
      console::Raise(c.number);
      routine_went_on = true;
    });
    caller_went_on = true;
  });

  EXPECT_FALSE(routine_went_on);
  if (c.fatal) {
    ASSERT_TRUE(out.ended);
    EXPECT_EQ(out.status, 1);
    EXPECT_TRUE(IsReportOf(out.note, c.number)) << '"' << out.note << '"';
    ExpectCells(rig.con.screen(), 11, 1, out.note, kGreyOnBlack);
    EXPECT_FALSE(caller_went_on);
  } else {
    EXPECT_FALSE(out.ended) << out.note;
    EXPECT_TRUE(caller_went_on);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number, c.number);
    EXPECT_FALSE(rig.trap.Handling());
    EXPECT_EQ(rig.trap.ErrorNumber(), 0);
    EXPECT_EQ(RowText(rig.con.screen(), 11), "") << "nothing is shown";
  }
}

// An installed handler does not always save the run: the start-up handler ends it with the report
// of whatever number it received. The keypress handler takes file and printer errors alike, but a
// second error during handling is fatal, and the report then names that one, 53, not the earlier
// 62.
INSTANTIATE_TEST_SUITE_P(
    Frame, FrameCall,
    ::testing::Values(
        CallCase{"NoHandlerEndsWithTheReport", std::nullopt, false, 62, true},
        CallCase{"StartUpHandlerReportsTheErrorItReceived", program::kStartUpHandler, false, 53,
                 true},
        CallCase{"StartUpHandlerReportsAnyNumber", program::kStartUpHandler, false, 75, true},
        CallCase{"KeypressHandlerAbandonsTheRoutine", program::kKeypressHandler, false, 62, false},
        CallCase{"KeypressHandlerTakesPrinterErrors", program::kKeypressHandler, false, 24, false},
        CallCase{"ErrorWhileHandlingEndsWithTheReportOfTheSecond", program::kKeypressHandler, true,
                 53, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct OutsideCase {
  const char* name;
  // Pairs of a diocese and its register status. {5, 0} gives diocese 5 status 0, so that choosing
  // it leads to the menu for a diocese without data.
  std::vector<std::pair<int, int>> statuses;
  std::vector<std::string> answers;
};

class FrameErrorOutsideARoutine : public ::testing::TestWithParam<OutsideCase> {};

// The answers are queued twice. The first round shows that the error leads to a fresh main menu,
// the second that it left no trace: a trap still in its handling state would make the repeated
// error fatal.
TEST_P(FrameErrorOutsideARoutine, ClosesEveryFileAndShowsTheMainMenuAfresh) {
  const OutsideCase& c = GetParam();
  ProgramRig rig;
  rig.dir.Write("ANAG06", Register(c.statuses));  // and no table files at all
  rig.keys.Type("x");
  AnswerAll(rig.keys, c.answers);
  const std::size_t menu = rig.keys.Left();
  AnswerAll(rig.keys, c.answers);  // the same error again is handled the same way

  const Outcome out = rig.RunProgram();

  ASSERT_TRUE(out.out_of_keys) << out.note;
  ASSERT_GT(rig.keys.screens.size(), menu);
  // The first menu checked is the one after the first error; the screen left when the keys run out
  // is the one after the second.
  ExpectScreen(rig.keys.screens[menu], 80, MainMenuScreen(), kRedOnBlack);
  ExpectScreen(rig.con.screen(), 80, MainMenuScreen(), kRedOnBlack);
  for (int n : {program::kTableFile, program::kRegisterFile, program::kTextFile})
    EXPECT_FALSE(rig.files.IsOpen(n)) << "file #" << n;
  EXPECT_FALSE(rig.trap.Handling());
  EXPECT_EQ(rig.trap.ErrorNumber(), 0);
}

// The first four cases fail on opening a table that was not written. The rest type 1e39 or its
// negative, which lies beyond the largest single-precision value, about 3.4e38, at each prompt in
// turn.
INSTANTIATE_TEST_SUITE_P(
    Frame, FrameErrorOutsideARoutine,
    ::testing::Values(OutsideCase{"MissingNationalTable", {}, {"1"}},
                      OutsideCase{"MissingAreaTable", {}, {"2", "1"}},
                      OutsideCase{"MissingRegionTable", {}, {"3", "5"}},
                      OutsideCase{"MissingDioceseTable", {}, {"4", "7"}},
                      OutsideCase{"AnswerTooLargeAtTheMainMenu", {}, {"1e39"}},
                      OutsideCase{"AnswerTooLargeAtTheAreaPrompt", {}, {"2", "1e39"}},
                      OutsideCase{"AnswerTooLargeAtTheRegionPrompt", {}, {"3", "-1e39"}},
                      OutsideCase{"AnswerTooLargeAtTheDiocesePrompt", {}, {"4", "1e39"}},
                      OutsideCase{"AnswerTooLargeAtTheNoDataMenu", {{5, 0}}, {"4", "5", "1e39"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer too large at the table-action menu leaves no choice to carry out: nothing is
// printed or viewed, whatever the scope's own answer was, and the main menu comes afresh.
TEST(FrameErrorOutsideARoutine, AnswerTooLargeAtTheActionMenuGoesBackToTheMainMenu) {
  // The scope answers leave 1 and 3 behind, which are also valid action codes: 1 views and 3
  // prints and views. If the failed answer let an earlier value stand, the first scope would show
  // the table and the second would print it.
  for (const std::vector<std::string>& scope :
       {std::vector<std::string>{"1"}, std::vector<std::string>{"2", "3"}}) {
    ProgramRig rig;
    rig.dir.Write("ANAG06", Register());
    rig.dir.Write("N061", TableLines(83));
    rig.dir.Write("N064", TableLines(84));
    rig.keys.Type("x");
    AnswerAll(rig.keys, scope);
    AnswerAll(rig.keys, {"1e39"});
    const std::size_t menu = rig.keys.Left();
    rig.keys.Answer("5");

    const Outcome out = rig.RunProgram();

    ASSERT_TRUE(out.ended) << scope.size();
    // The screen after the failed answer must already be the main menu; the "5" queued there then
    // ends the run.
    ExpectScreen(rig.keys.screens[menu], 80, MainMenuScreen(), kRedOnBlack);
    EXPECT_EQ(rig.paper.bytes, "") << "nothing was printed";
    EXPECT_FALSE(rig.files.IsOpen(program::kTableFile));
  }
}
// ---------------------------------------------------------------------------------------------
// Flat control flow

TEST(FrameFlow, TwoHundredWaysBackToTheMainMenuKeepTheStackWhereItWas) {
  ProgramRig rig;
  rig.keys.watch = nullptr;  // no screens kept: only the depth
  rig.keys.watch_depth = true;
  rig.dir.Write("ANAG06", Register());
  rig.dir.Write("N061", TableLines(83));
  rig.keys.Type("x");
  constexpr int kRounds = 200;
  for (int r = 0; r < kRounds; ++r) AnswerAll(rig.keys, {"1", "4"});  // national, back
  rig.keys.Answer("5");

  const testing_support::Outcome outcome = rig.RunProgram();
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, 0);
  constexpr int kKeysPerRound = 4;  // "1", Enter, "4", Enter
  // One depth is recorded for each key read: "x", 200 rounds of four keys, then "5" and Enter, 803
  // in all.
  ASSERT_EQ(rig.keys.depths.size(), 1u + kRounds * kKeysPerRound + 2);
  // Round 0 is the reference, so the comparison starts at round 1. Key 2 of round 3 is entry 1 +
  // 12 + 2 = 15 and is compared with entry 3, where the same prompt reads the same key.
  for (int r = 1; r < kRounds; ++r) {
    for (int k = 0; k < kKeysPerRound; ++k) {
      const std::size_t at = 1 + r * kKeysPerRound + k;
      ASSERT_EQ(rig.keys.depths[at], rig.keys.depths[1 + k])
          << "round " << r << " key " << k << " stands deeper than in round 0";
    }
  }
}

}  // namespace
