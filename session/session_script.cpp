/*
 * Turns the text of a session script into ScriptLine records and writes inspection events back as
 * script lines. ParseSessionScript reads a whole text and hands each line to ParseScriptLine,
 * which skips blanks and comments, splits the rest into tokens and gives them to a LineParser made
 * for that one line. The parser picks a method by the first word, and that method checks the
 * arguments and fills in the record, so names, ranges and control IDs are settled before the line
 * runs. Nothing is carried out here. The functions that build dialog answers and setting words
 * stand outside the parser so that other code can use the same forms.
 */
#include "session/session_script.h"

#include "session/session_script_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "platform/client_picture.h"
#include "platform/image_files.h"
#include "platform/letter_case.h"
#include "platform/resources.h"
#include "res/resource_ids.h"
#include "kernels/plane.h"
#include "scene/geotiff_writer.h"
#include "scene/mask_list.h"
#include "scene/scene_request.h"
#include "scene/spectral_index_source.h"

namespace zandrel {

// One table serves both directions: the parser goes from word to command, ViewSettingWordOf from
// command to word. A new row makes its word with on or off a valid line without a change to
// LineParser::Parse, as long as no fixed word tested earlier there has the same spelling.
const std::vector<ViewSettingWord>& ViewSettingWords() {
  static const std::vector<ViewSettingWord> words = {
      {"aspect", ID_VIEW_KEEP_ASPECT},
      {"keep", ID_VIEW_KEEP_PICTURE},
      {"physical", ID_VIEW_PHYSICAL_VALUES},
  };
  return words;
}

// Gives null for a command that is no view setting, so the result must be tested before it is used
// as text.
const char* ViewSettingWordOf(unsigned command) {
  for (const ViewSettingWord& setting : ViewSettingWords())
    if (setting.command == command) return setting.word;
  return nullptr;
}

namespace {

// The command of a view setting's word; 0 for a word that is none.
unsigned SettingCommand(const std::string& word) {
  // No row may use command 0: Parse takes 0 as "not a setting word" and would go on to the words
  // tested after it.
  for (const ViewSettingWord& setting : ViewSettingWords())
    if (word == setting.word) return setting.command;
  return 0;
}

// Takes a whole decimal int and nothing else: "-5" passes, while "12x" fails because end stops
// short of last, and "+5", " 5", an empty text and a number past the int range fail in from_chars.
// The quoted flag is not looked at, so a caller to whom quotes matter tests it first.
std::optional<int> ToInt(const ScriptToken& token) {
  int value = 0;
  const char* first = token.text.data();
  const char* last = first + token.text.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (token.text.empty() || error != std::errc() || end != last) return std::nullopt;
  return value;
}

// Cuts a menu path at each '>' and trims the parts, so "File > Open" gives "File" and "Open". A
// path without '>' gives one part, and one ending in '>' gives an empty last part.
std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find('>', start);
    const std::string_view segment =
        std::string_view(path).substr(start, end == std::string::npos ? std::string::npos : end - start);
    segments.emplace_back(TrimScriptBlanks(segment));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return segments;
}

// Accepts a number that the main menu, the popup menu, the recent-file range or the accelerator
// table knows. ParseCommand asks this for numbers only; a path is looked up in the menu itself.
bool IsKnownCommand(unsigned id) {
  if (MenuHasCommand(LoadMenu(IDR_MAINFRAME), id) || MenuHasCommand(LoadMenu(IDR_POPUP), id)) return true;
  // The entries of the recent-file list, of which the menu resource holds the first's place.
  if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE4) return true;
  for (const Accelerator& accelerator : LoadAccelerators(IDR_MAINFRAME))
    if (accelerator.command == id) return true;
  return false;
}

// Parses one line and is then done with, since result_ and error_ are not reset. The parsing
// methods share one convention: true means that the kind and its fields are set in result_, false
// means that Fail has left a message in error_.
class LineParser {
 public:
  LineParser(int line, std::vector<ScriptToken> tokens) : tokens_(std::move(tokens)) { result_.line = line; }

  // Needs at least one token, as the first is read unchecked; ParseScriptLine has dropped blank
  // lines before this point. The first word is compared by its text alone, whether quoted or not.
  std::optional<ScriptLine> Parse(std::string& error) {
    const std::string& word = tokens_[0].text;
    bool ok = false;
    if (word == "size") ok = ParseSize();
    else if (word == "expose") ok = ParseExpose();
    else if (word == "command") ok = ParseCommand();
    else if (word == "key") ok = ParseKey();
    else if (word == "popup") ok = ParsePopup();
    else if (word == "click") ok = ParseClick();
    else if (word == "dump") ok = ParseDump();
    else if (word == "screenshot") ok = ParseScreenshot();
    else if (word == "scene") ok = ParseScene();
    else if (word == "state") ok = Count(1, "state takes nothing after it") && Set(ScriptLine::Kind::State);
    else if (word == "file") ok = ParseFile();
    else if (word == "dialog") ok = ParseDialog();
    else if (word == "band") ok = ParseBand();
    else if (word == "n") ok = ParseEditAnswer(IDD_C_INSERT_N, {IDC_N}, "n TEXT or n cancel");
    else if (word == "slices") ok = ParseEditAnswer(IDD_SLICE_NUM_DLG, {IDC_SLICE_COUNT}, "slices TEXT or slices cancel");
    else if (word == "slice") ok = ParseEditAnswer(IDD_SLICE_SIZE_VAL_DLG, {IDC_SLICE_SIZE, IDC_SLICE_VALUE}, "slice SIZE VALUE or slice cancel");
    else if (word == "channels") ok = ParseChannels();
    else if (word == "reply") ok = ParseReply();
    else if (word == "move") ok = ParsePointInspection(InspectionEvent::Kind::Move, "move X Y");
    else if (word == "zoom") ok = ParseZoom();
    else if (word == "pan") ok = ParsePan();
    else if (word == "home") ok = Count(1, "home takes nothing after it") && Inspect(InspectionEvent::Kind::Home);
    else if (word == "pin") ok = ParsePointInspection(InspectionEvent::Kind::Pin, "pin X Y");
    else if (word == "unpin") ok = ParseUnpin();
    else if (word == "window") ok = ParseWindow();
    else if (const unsigned setting = SettingCommand(word)) ok = ParseSetting(word, setting);
    else if (word == "restretch") ok = Count(1, "restretch takes nothing after it") && CommandOf(ID_VIEW_RESTRETCH);
    else if (word == "copy") ok = Count(1, "copy takes nothing after it") && CommandOf(ID_EDIT_COPY);
    else if (word == "index") ok = ParseIndex();
    else if (word == "mask") ok = ParseMask();
    else error_ = "unknown event or answer '" + MessageExcerpt(word) + "'";
    // Fields filled in before the failure are dropped with the parser, so the caller never sees
    // half a line.
    if (!ok) {
      error = error_;
      return std::nullopt;
    }
    return result_;
  }

 private:
  // The first message stays, so a later, more general one cannot cover the exact reason. The false
  // result lets a caller fail and return in one statement.
  bool Fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    return false;
  }
  // The count includes the line's first word, so `size W H` is 3. It runs ahead of the token reads
  // that follow it in the callers, which index tokens_ without a check of their own.
  bool Count(std::size_t count, const std::string& usage) {
    return tokens_.size() == count || Fail("expected " + usage);
  }
  // Gives true so that it can close a chain of && checks: the kind is set only when the checks
  // before it have passed.
  bool Set(ScriptLine::Kind kind) {
    result_.kind = kind;
    return true;
  }
  // The index must be below the token count. On failure value keeps what it held.
  bool Int(std::size_t index, int& value, const std::string& what) {
    const std::optional<int> parsed = ToInt(tokens_[index]);
    if (!parsed) return Fail(what + " must be an integer, not '" + MessageExcerpt(tokens_[index].text) + "'");
    value = *parsed;
    return true;
  }
  // A quoted token is never a keyword: `file cancel` dismisses the file dialog, while `file
  // "cancel"` chooses a file of that name.
  bool IsWord(std::size_t index, const char* word) const {
    return !tokens_[index].quoted && tokens_[index].text == word;
  }

  bool ParseSize() {
    if (!Count(3, "size W H") || !Int(1, result_.width, "W") || !Int(2, result_.height, "H")) return false;
    const int limit = ClientPicture::kMaxSide;
    if (result_.width < 1 || result_.height < 1 || result_.width > limit || result_.height > limit)
      return Fail("the client size must be 1 to " + std::to_string(limit) + " pixels each way");
    return Set(ScriptLine::Kind::Size);
  }
  // X and Y may be negative and a width or height of 0 is allowed. A far edge past the int range
  // is no error here; ExposedRect cuts it when the line runs.
  bool ParseExpose() {
    if (!Count(5, "expose X Y W H") || !Int(1, result_.point.x, "X") || !Int(2, result_.point.y, "Y") ||
        !Int(3, result_.width, "W") || !Int(4, result_.height, "H"))
      return false;
    if (result_.width < 0 || result_.height < 0) return Fail("expose needs a width and height of 0 or more");
    return Set(ScriptLine::Kind::Expose);
  }
  bool ParseCommand() {
    if (!Count(2, "command ID or command PATH")) return false;
    // Only an unquoted integer is a command number. Quotes make the same digits a menu path, so an
    // item whose label is a number can still be named.
    const std::optional<int> number = tokens_[1].quoted ? std::nullopt : ToInt(tokens_[1]);
    if (number) {
      // The sign is tested before the cast, which would turn a negative number into a large
      // unsigned one.
      if (*number <= 0 || !IsKnownCommand(static_cast<unsigned>(*number)))
        return Fail("unknown command number " + MessageExcerpt(tokens_[1].text));
      result_.command = static_cast<unsigned>(*number);
      return Set(ScriptLine::Kind::Command);
    }
    return MenuCommand(LoadMenu(IDR_MAINFRAME), tokens_[1].text, "the menu bar") && Set(ScriptLine::Kind::Command);
  }
  // Only an item that can be chosen will do: a submenu, a separator and an item without a command
  // are refused with the same message as a path that leads nowhere.
  bool MenuCommand(const MenuItem& root, const std::string& path, const std::string& where) {
    const MenuItem* item = FindMenuItem(root, SplitPath(path));
    if (item == nullptr || item->IsPopup() || item->separator || item->command == 0)
      return Fail("unknown menu path \"" + MessageExcerpt(path) + "\" in " + where);
    result_.command = item->command;
    return true;
  }
  // Letter case does not matter in the script. The record takes the table's own spelling, not the
  // script's, so later code sees one form of each key.
  bool ParseKey() {
    if (!Count(2, "key KEYS")) return false;
    for (const Accelerator& accelerator : LoadAccelerators(IDR_MAINFRAME)) {
      if (EqualIgnoringCase(accelerator.key, tokens_[1].text)) {
        result_.key = accelerator.key;
        result_.command = accelerator.command;
        return Set(ScriptLine::Kind::Key);
      }
    }
    return Fail("'" + MessageExcerpt(tokens_[1].text) + "' is not a key of the accelerator table");
  }
  bool ParsePopup() {
    if (!Count(4, "popup X Y PATH") || !Int(1, result_.point.x, "X") || !Int(2, result_.point.y, "Y")) return false;
    // The popup's items hang below the first child of the menu resource, so the path is looked up
    // from there and does not name that child. Only the command number is kept, so nothing refers
    // to the loaded menu afterwards.
    return MenuCommand(LoadMenu(IDR_POPUP).children.front(), tokens_[3].text, "the popup menu") &&
           Set(ScriptLine::Kind::Popup);
  }
  bool ParseClick() {
    return Count(3, "click X Y") && Int(1, result_.point.x, "X") && Int(2, result_.point.y, "Y") &&
           Set(ScriptLine::Kind::Click);
  }
  // The second word and the token count together choose the form. A known word with the wrong
  // count, such as `dump band 3` without a file, falls through to the usage message at the end.
  bool ParseDump() {
    if (tokens_.size() == 3 && IsWord(1, "result")) {
      result_.file = tokens_[2].text;
      return Set(ScriptLine::Kind::DumpResult);
    }
    if (tokens_.size() == 3 && IsWord(1, "index")) {
      result_.file = tokens_[2].text;
      if (!IsGeoTiffName(result_.file)) return Fail("an index is dumped as a GeoTIFF (.tif or .tiff)");
      return Set(ScriptLine::Kind::DumpIndex);
    }
    if (tokens_.size() == 4 && IsWord(1, "band")) {
      if (!Int(2, result_.band, "K")) return false;
      if (result_.band < 1 || result_.band > kBandCount) return Fail("the band must be 1 to 7");
      result_.file = tokens_[3].text;
      return Set(ScriptLine::Kind::DumpBand);
    }
    return Fail("expected dump result FILE, dump band K FILE or dump index FILE.tif");
  }
  bool ParseScreenshot() {
    if (!Count(2, "screenshot FILE")) return false;
    result_.file = tokens_[1].text;
    // The extension is checked while parsing, so a name of another kind is reported as a script
    // error and not as a failed write.
    if (!HasExtension(result_.file, ".ppm") && !HasExtension(result_.file, ".png"))
      return Fail("a screenshot is written as .ppm or .png");
    return Set(ScriptLine::Kind::Screenshot);
  }

  // scene FILE... [bands=LIST] [window=X,Y,SIZE] [stretch=LOW,HIGH]: a quoted word is always a file.
  bool ParseScene() {
    // Files and settings may come in any order and are sorted here. Quotes keep a file whose name
    // looks like a setting, such as "bands=1", among the paths.
    for (std::size_t i = 1; i < tokens_.size(); ++i) {
      const ScriptToken& token = tokens_[i];
      if (!token.quoted && IsSceneSettingWord(token.text)) result_.scene.settings.push_back(token.text);
      else if (token.text.empty()) return Fail("a scene file's path is empty");
      else result_.scene.paths.push_back(token.text);
    }
    if (result_.scene.paths.empty())
      return Fail("expected scene FILE... [bands=LIST] [window=X,Y,SIZE] [stretch=LOW,HIGH]");
    // The request is filled only to test the settings and is then thrown away; the line carries
    // the words themselves, and the driver gets them with the paths.
    SceneRequest checked;
    std::string error;
    if (!ApplySceneSettingWords(result_.scene.settings, checked, error)) return Fail(error);
    return Set(ScriptLine::Kind::Scene);
  }

  // Gives the answer its own line number and first word, since it may wait in the queue long after
  // its line has run. FinishScript needs both for its message about an answer that was never used.
  bool Answer(std::variant<FileAnswer, DialogAnswer, ReplyAnswer> value) {
    result_.answer.line = result_.line;
    result_.answer.kind = tokens_[0].text;
    result_.answer.value = std::move(value);
    return Set(ScriptLine::Kind::Answer);
  }
  bool ParseFile() {
    if (!Count(2, "file PATH or file cancel")) return false;
    if (IsWord(1, "cancel")) return Answer(FileAnswer{});
    // An empty path is an error, not a second way to write cancel.
    if (tokens_[1].text.empty()) return Fail("the file path is empty");
    return Answer(FileAnswer{tokens_[1].text});
  }
  bool ParseDialog() {
    // The shortest forms, `dialog ID ok` and `dialog ID cancel`, have three tokens, which also
    // makes the read of the ID at index 1 valid.
    if (tokens_.size() < 3) return Fail("expected dialog ID [CTRL=TEXT | RADIO]... ok, or dialog ID cancel");
    int id = 0;
    if (!Int(1, id, "the dialog ID")) return false;
    const DialogTemplate* dialogTemplate = FindDialogTemplate(id);
    if (dialogTemplate == nullptr) return Fail("there is no dialog " + MessageExcerpt(tokens_[1].text));
    DialogAnswer answer;
    answer.dialogId = id;
    if (IsWord(tokens_.size() - 1, "cancel")) {
      if (tokens_.size() != 3) return Fail("dialog ID cancel takes nothing else");
      return Answer(answer);
    }
    if (!IsWord(tokens_.size() - 1, "ok")) return Fail("a dialog answer ends with ok or cancel");
    answer.ok = true;
    // Starts after the ID and stops before the closing ok. The controls are checked against the
    // dialog's template, so a wrong ID is found before the dialog opens.
    for (std::size_t i = 2; i + 1 < tokens_.size(); ++i) {
      const std::string& text = tokens_[i].text;
      const std::size_t equals = text.find('=');
      // Without '=' equals is npos and substr gives the whole token, which is then a radio
      // button's ID. The split is at the first '=', so `1001=a=b` puts "a=b" in box 1001, and
      // `1001=` puts an empty text there.
      const ScriptToken idToken{text.substr(0, equals), false};
      const std::optional<int> control = ToInt(idToken);
      const DialogControlTemplate* found = control ? dialogTemplate->Control(*control) : nullptr;
      if (equals != std::string::npos) {
        if (found == nullptr || !found->HoldsText())
          return Fail("dialog " + tokens_[1].text + " has no edit box " + MessageExcerpt(idToken.text));
        answer.texts.emplace_back(*control, text.substr(equals + 1));
      } else {
        if (found == nullptr || found->kind != ControlKind::AutoRadio)
          return Fail("dialog " + tokens_[1].text + " has no radio button " + MessageExcerpt(text));
        answer.radios.push_back(*control);
      }
    }
    return Answer(answer);
  }
  bool ParseBand() {
    if (!Count(2, "band K, band none or band cancel")) return false;
    DialogAnswer answer;
    answer.dialogId = IDD_CHOOSE_CHANNEL_DLG;
    if (IsWord(1, "cancel")) return Answer(answer);
    answer.ok = true;
    // `band none` presses OK with no radio button chosen, which differs from cancel.
    if (IsWord(1, "none")) return Answer(answer);
    int band = 0;
    if (!Int(1, band, "the band")) return false;
    if (band < 1 || band > kBandCount) return Fail("the band must be 1 to 7");
    // Relies on the band buttons having consecutive IDs: band 3 is IDC_BAND1 + 2.
    answer.radios.push_back(IDC_BAND1 + band - 1);
    return Answer(answer);
  }
  // Serves the dialogs that hold only edit boxes. The texts are not checked here, so a script can
  // also type what the dialog will refuse. The unquoted word cancel is tested before the count,
  // because a dialog with two boxes would otherwise reject it; quoted, it is typed into a single
  // box as text.
  bool ParseEditAnswer(int dialogId, const std::vector<int>& boxes, const std::string& usage) {
    DialogAnswer answer;
    answer.dialogId = dialogId;
    if (tokens_.size() == 2 && IsWord(1, "cancel")) return Answer(answer);
    if (!Count(boxes.size() + 1, usage)) return false;
    answer.ok = true;
    // The boxes are filled in the order of their IDs in the list, so for `slice 5 20` the size box
    // gets 5 and the value box 20.
    for (std::size_t i = 0; i < boxes.size(); ++i) answer.texts.emplace_back(boxes[i], tokens_[i + 1].text);
    return Answer(answer);
  }
  // reply yes / reply no: the next message box that asks a question.
  bool ParseReply() {
    if (!Count(2, "reply yes or reply no")) return false;
    if (!IsWord(1, "yes") && !IsWord(1, "no")) return Fail("expected reply yes or reply no");
    return Answer(ReplyAnswer{IsWord(1, "yes")});
  }
  bool ParseChannels() {
    DialogAnswer answer;
    answer.dialogId = IDD_COLOR_CHANNELS;
    if (tokens_.size() == 2 && IsWord(1, "cancel")) return Answer(answer);
    if (!Count(4, "channels R G B or channels cancel")) return false;
    answer.ok = true;
    // Each colour has its own run of consecutive button IDs, in the order R, G, B of the words.
    // `channels 4 3 2` gives IDC_RED_BAND1 + 3, IDC_GREEN_BAND1 + 2 and IDC_BLUE_BAND1 + 1.
    const int firstIds[] = {IDC_RED_BAND1, IDC_GREEN_BAND1, IDC_BLUE_BAND1};
    for (int i = 0; i < 3; ++i) {
      int band = 0;
      if (!Int(static_cast<std::size_t>(i) + 1, band, "a channel's band")) return false;
      if (band < 1 || band > kBandCount) return Fail("a channel's band must be 1 to 7");
      answer.radios.push_back(firstIds[i] + band - 1);
    }
    return Answer(answer);
  }

  // The inspection input: the view's own events, carried out as the pointer, the wheel, the
  // middle button and the keys would give them.
  bool Inspect(InspectionEvent::Kind kind) {
    result_.inspection.kind = kind;
    return Set(ScriptLine::Kind::Inspect);
  }
  bool ParsePointInspection(InspectionEvent::Kind kind, const std::string& usage) {
    return Count(3, usage) && Int(1, result_.inspection.point.x, "X") && Int(2, result_.inspection.point.y, "Y") &&
           Inspect(kind);
  }
  bool ParseZoom() {
    const std::string usage = "zoom in X Y or zoom out X Y";
    if (!Count(4, usage)) return false;
    if (!IsWord(1, "in") && !IsWord(1, "out")) return Fail("expected " + usage);
    const auto kind = IsWord(1, "in") ? InspectionEvent::Kind::ZoomIn : InspectionEvent::Kind::ZoomOut;
    return Int(2, result_.inspection.point.x, "X") && Int(3, result_.inspection.point.y, "Y") && Inspect(kind);
  }
  bool ParsePan() {
    return Count(3, "pan DX DY") && Int(1, result_.inspection.dx, "DX") && Int(2, result_.inspection.dy, "DY") &&
           Inspect(InspectionEvent::Kind::Pan);
  }
  bool ParseUnpin() {
    const std::string usage = "unpin K or unpin all";
    if (!Count(2, usage)) return false;
    // Leaves dx as it was. InspectionLine writes a dx of 0 as `unpin all`, which is why a K below
    // 1 is refused: the two forms must stay apart.
    if (IsWord(1, "all")) return Inspect(InspectionEvent::Kind::Unpin);
    if (!Int(1, result_.inspection.dx, "K")) return false;
    if (result_.inspection.dx < 1) return Fail("a pin's number is 1 or more");
    return Inspect(InspectionEvent::Kind::Unpin);
  }
  // window X,Y,SIZE: the view shows the scene's window, as a saved session's view does.
  bool ParseWindow() {
    if (!Count(2, "window X,Y,SIZE")) return false;
    SceneWindow window;
    std::string error;
    if (!ParseSceneWindow(tokens_[1].text, window, error)) return Fail(error);
    // The limits are compared before the casts to int, so a value such as 2147483648 is refused
    // and not changed by the conversion.
    constexpr long long kLargest = std::numeric_limits<int>::max();
    if (window.x > kLargest || window.y > kLargest || window.size > kLargest)
      return Fail("the window's corner and size must be below 2^31");
    // An inspection event has no field for a window, so the corner travels in point and the size
    // in dx; InspectionLine reads them back from the same places.
    result_.inspection.point = {static_cast<int>(window.x), static_cast<int>(window.y)};
    result_.inspection.dx = static_cast<int>(window.size);
    return Inspect(InspectionEvent::Kind::Window);
  }
  // A view setting that its command turns on and off: `aspect on`, `keep off`, `physical on`.
  bool ParseSetting(const std::string& word, unsigned command) {
    const std::string usage = "expected " + word + " on or " + word + " off";
    if (tokens_.size() != 2) return Fail(usage);
    if (!IsWord(1, "on") && !IsWord(1, "off")) return Fail(usage);
    // Keeps the state wanted, not a press of the menu item. RunLine compares it with the current
    // state, so `aspect on` twice in a row leaves the setting on.
    result_.settingOn = IsWord(1, "on");
    result_.command = command;
    return Set(ScriptLine::Kind::Setting);
  }
  // index NAME|EXPR [scale=LOW,HIGH]: the words of an unquoted expression are joined by blanks.
  bool ParseIndex() {
    const std::string usage = "expected index NAME|EXPR [scale=LOW,HIGH]";
    std::size_t end = tokens_.size();
    // The default scale is written out as text, so the dialog's scale box is filled even when the
    // line names none.
    std::string scale = IndexScaleText(IndexScale{});
    // Only an unquoted last word counts as the scale; elsewhere `scale=` is part of the
    // expression. The parsed value serves as a check alone, and the text goes to the dialog as
    // written.
    if (end >= 2 && !tokens_[end - 1].quoted && tokens_[end - 1].text.starts_with("scale=")) {
      scale = tokens_[end - 1].text.substr(6);
      IndexScale parsed;
      std::string error;
      if (!ParseIndexScale(scale, parsed, error)) return Fail(error);
      --end;
    }
    // Tested after the scale word has been taken off, so `index scale=0,1` fails for want of an
    // expression.
    if (end < 2) return Fail(usage);
    std::string expression;
    // The words are joined by single blanks, so a, + and b become "a + b". An expression in quotes
    // is one token and keeps its inner blanks.
    for (std::size_t i = 1; i < end; ++i) expression += (i == 1 ? "" : " ") + tokens_[i].text;
    if (expression.find_first_not_of(" \t") == std::string::npos) return Fail(usage);
    return AnsweredCommand(ID_SPECTRAL_INDEX, SpectralIndexAnswer(expression, scale));
  }
  // mask LIST on|off
  bool ParseMask() {
    if (!Count(3, "mask LIST on or mask LIST off")) return false;
    if (!IsWord(2, "on") && !IsWord(2, "off")) return Fail("expected mask LIST on or mask LIST off");
    MaskList list;
    std::string error;
    // The list is parsed only to report a mistake with its line; the dialog gets the text as the
    // script has it.
    if (!ParseMaskList(tokens_[1].text, list, error)) return Fail(error);
    return AnsweredCommand(ID_VIEW_MASK, MaskAnswer(tokens_[1].text, IsWord(2, "on")));
  }
  // Makes one record of a command and the answer to the dialog it opens. RunLine queues the answer
  // and then runs the command, so no separate answer line is needed.
  bool AnsweredCommand(unsigned command, DialogAnswer answer) {
    result_.command = command;
    result_.answer.line = result_.line;
    result_.answer.kind = tokens_[0].text;
    result_.answer.value = std::move(answer);
    return Set(ScriptLine::Kind::AnsweredCommand);
  }

  // A command that has a word of its own.
  bool CommandOf(unsigned id) {
    result_.command = id;
    return Set(ScriptLine::Kind::Command);
  }

  std::vector<ScriptToken> tokens_;
  ScriptLine result_{};
  std::string error_;
};

}  // namespace

// Fills both boxes and presses OK. The texts are taken as they are, so checking them is the
// caller's part.
DialogAnswer SpectralIndexAnswer(const std::string& expression, const std::string& scale) {
  DialogAnswer answer;
  answer.dialogId = IDD_SPECTRAL_INDEX;
  answer.ok = true;
  answer.texts = {{IDC_INDEX_EXPRESSION, expression}, {IDC_INDEX_SCALE, scale}};
  return answer;
}

DialogAnswer MaskAnswer(const std::string& list, bool on) {
  DialogAnswer answer;
  answer.dialogId = IDD_MASK;
  answer.ok = true;
  answer.texts = {{IDC_MASK_FLAGS, list}};
  answer.radios = {on ? IDC_MASK_ON : IDC_MASK_OFF};
  return answer;
}

// Has three outcomes: an event, an error, or neither for a blank or comment line. Event and error
// are never set together.
ParsedLine ParseScriptLine(std::string_view text, int number) {
  ParsedLine parsed;
  if (IsBlankOrCommentScriptLine(text)) return parsed;
  // Comes after the comment test, so a NUL byte within a comment does no harm. Elsewhere it is
  // refused, since a C string made from the text would end at it.
  if (text.find('\0') != std::string_view::npos) {
    parsed.error = ScriptParseError{number, "the line holds a NUL byte"};
    return parsed;
  }
  std::string error;
  std::optional<std::vector<ScriptToken>> tokens = TokenizeScriptLine(text, error);
  if (!tokens) {
    parsed.error = ScriptParseError{number, error};
    return parsed;
  }
  LineParser parser(number, std::move(*tokens));
  parsed.event = parser.Parse(error);
  if (!parsed.event) parsed.error = ScriptParseError{number, error};
  return parsed;
}

// The reverse of the parser's inspection methods: a pan by 3 and -2 gives "pan 3 -2", which
// ParsePan reads back to the same numbers. A pointer leave has no word in a script, so its line is
// empty and the caller has to expect that.
std::string InspectionLine(const InspectionEvent& event) {
  const auto point = [&](const char* word) {
    return word + (" " + std::to_string(event.point.x)) + " " + std::to_string(event.point.y);
  };
  using Kind = InspectionEvent::Kind;
  switch (event.kind) {
    case Kind::Move: return point("move");
    case Kind::Leave: return {};
    case Kind::ZoomIn: return point("zoom in");
    case Kind::ZoomOut: return point("zoom out");
    case Kind::Pan: return "pan " + std::to_string(event.dx) + " " + std::to_string(event.dy);
    case Kind::Home: return "home";
    case Kind::Pin: return point("pin");
    case Kind::Unpin: return event.dx == 0 ? "unpin all" : "unpin " + std::to_string(event.dx);
    case Kind::Window:
      return "window " + std::to_string(event.point.x) + "," + std::to_string(event.point.y) + "," + std::to_string(event.dx);
  }
  return {};
}

// Stops at the first bad line but keeps the events before it in lines, so a caller must look at
// error before it uses them.
ParsedScript ParseSessionScript(std::string_view text) {
  ParsedScript parsed;
  MemoryScript source(text);
  ScriptLineReader reader(source);
  std::string line;
  while (true) {
    const ScriptLineReader::Result result = reader.Next(line);
    if (result == ScriptLineReader::Result::End) break;
    if (result != ScriptLineReader::Result::Line) {
      // Memory never fails to read: the line is too long.
      parsed.error = ScriptParseError{reader.LineNumber(), reader.TooLongMessage()};
      break;
    }
    ParsedLine one = ParseScriptLine(line, reader.LineNumber());
    if (one.error) {
      parsed.error = std::move(one.error);
      break;
    }
    if (one.event) parsed.lines.push_back(std::move(*one.event));
  }
  return parsed;
}

}  // namespace zandrel
