/*
 * Carries session script lines out on a SessionDriver and turns what goes wrong into a message and
 * an exit status. A script parsed beforehand and one read as a stream both pass line by line
 * through RunScriptLine, which calls RunLine and then prints the failed writes noted in
 * session_log. Trouble in a line travels as a SessionError, which ends the session there and is
 * printed by Report. Answer lines only join the driver's queue, so they must stand ahead of the
 * event whose modal UI takes them; FinishScript checks that none is left.
 */
#include "session/session_runner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <limits>
#include <sstream>

#include "app/zandrel_view.h"
#include "platform/atomic_file.h"
#include "platform/control_characters.h"
#include "platform/image_files.h"
#include "res/resource_ids.h"
#include "ops/operations.h"
#include "document/plane_export.h"
#include "document/zandrel_doc.h"

namespace zandrel {
namespace {

// The state line separates its fields by blanks, so a name with a blank, quote, backslash or
// control character is quoted, and so is an empty one, which would leave nothing after fileName=.
std::string FileNameField(const std::string& name) {
  if (name.empty() || name.find_first_of(" \"\\") != std::string::npos || HasControlCharacters(name))
    return session_log::QuotePrinted(name);
  return name;
}

// The rectangle of an expose; one reaching past the largest coordinate ends there.
CRect ExposedRect(const ScriptLine& line) {
  // The sum is taken in long long because two ints can add up past the int range: 2147483000 +
  // 1000 gives 2147484000, which is cut to 2147483647. The parser refuses a negative width or
  // height, so only the upper end needs the cut.
  const auto end = [](int start, int length) {
    const long long sum = static_cast<long long>(start) + length;
    return static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max()));
  };
  return {line.point.x, line.point.y, end(line.point.x, line.width), end(line.point.y, line.height)};
}

// A dump or screenshot that failed ends the session with the status worth a retry, saying why.
SessionError CannotWrite(const ScriptLine& line, const std::string& reason) {
  return SessionError(line.line, "cannot write " + MessageExcerpt(line.file) + ": " + EscapeControlCharacters(reason),
                      kExitRetry);
}

// Answers wait in a queue for the modal UI that takes them; the bound keeps a script of answers
// alone from taking the memory. A real session has a few waiting at a time.
constexpr std::size_t kMaxQueuedAnswers = 100000;

void RunLine(const ScriptLine& line, SessionDriver& driver, const CZandrelDoc& document, const CZandrelView& view) {
  using Kind = ScriptLine::Kind;
  switch (line.kind) {
    case Kind::Size: driver.Resize(line.width, line.height); break;
    case Kind::Expose: driver.Expose(ExposedRect(line)); break;
    case Kind::Command: driver.Command(line.command); break;
    case Kind::Key: driver.Key(line.key, line.command); break;
    case Kind::Popup: driver.Popup(line.point, line.command); break;
    case Kind::Click: driver.Click(line.point); break;
    case Kind::DumpResult:
    case Kind::DumpBand: {
      // The script counts bands from 1 and the array from 0, so band 3 is m_band[2]; the parser
      // has already held the number to 1 to kBandCount.
      const std::uint8_t* plane =
          line.kind == Kind::DumpResult ? document.m_result.data() : document.m_band[line.band - 1].data();
      std::string error;
      if (!ExportPlane(document, plane, line.file, error)) throw CannotWrite(line, error);
      break;
    }
    case Kind::Screenshot:
      // errno is read before the strings of the message are built, since later library calls may
      // change it.
      if (!WritePicture(driver.Screenshot(), line.file)) throw CannotWrite(line, WriteFailureReason(errno));
      break;
    case Kind::Scene: driver.DropFiles(line.scene); break;
    case Kind::Inspect: driver.Inspect(line.inspection); break;
    case Kind::Setting:
      // The command turns the setting over: it runs only when the setting is not as wanted.
      if (view.IsCommandChecked(line.command) != line.settingOn) driver.Command(line.command);
      break;
    case Kind::DumpIndex: {
      std::string error;
      if (!WriteSpectralIndex(document, line.file, error)) throw CannotWrite(line, error);
      break;
    }
    case Kind::AnsweredCommand:
      if (driver.Answers().Size() >= kMaxQueuedAnswers)
        throw SessionError(line.line, "more than " + std::to_string(kMaxQueuedAnswers) +
                                          " answers are queued ahead of the modal UI that takes them");
      // The answer goes in before the command runs, because the command opens the dialog that
      // takes it.
      driver.Answers().Push(line.answer);
      driver.Command(line.command);
      break;
    case Kind::State: session_log::Line(SessionStateLine(document, view)); break;
    case Kind::Answer:
      if (driver.Answers().Size() >= kMaxQueuedAnswers)
        throw SessionError(line.line, "more than " + std::to_string(kMaxQueuedAnswers) +
                                          " answers are queued ahead of the modal UI that takes them");
      driver.Answers().Push(line.answer);
      break;
  }
}

void RunScriptLine(const ScriptLine& line, const std::string& scriptName, SessionDriver& driver,
                   const CZandrelDoc& document, const CZandrelView& view) {
  driver.Answers().SetCurrentLine(line.line);
  RunLine(line, driver, document, view);
  // A failed write is printed but does not stop the script: the lines after it still run, and
  // StatusAtTheEnd asks session_log again for the exit status.
  for (const std::string& failure : session_log::TakeFailedWrites()) {
    // Flushed first so that, where both streams go to one place, the message follows the lines
    // printed before it.
    std::cout << std::flush;
    std::cerr << scriptName << ':' << line.line << ": " << failure << '\n';
  }
}

// The end of the script: every answer must have been used.
void FinishScript(SessionDriver& driver) {
  if (!driver.Answers().Empty()) {
    // The error points at the line of the unused answer itself, not at the end of the script where
    // it is found out.
    const SessionAnswer& unused = driver.Answers().Front();
    throw SessionError(unused.line, "answer '" + unused.kind + "' was never used: no modal UI opened for it");
  }
}

int Report(const SessionError& error, const std::string& scriptName) {
  std::cout << std::flush;
  std::cerr << scriptName << ':' << error.Line() << ": " << error.what() << '\n';
  return error.ExitStatus();
}

// A session whose printed lines could not all be written did not do all it was asked.
int StatusAtTheEnd() { return session_log::OutputFailed() || session_log::WriteFailed() ? kExitRetry : kExitDone; }

}  // namespace

std::string SessionStateLine(const CZandrelDoc& document, const CZandrelView& view) {
  std::ostringstream out;
  out << "state lastOp=" << document.m_lastOp << " selBand=" << document.m_selBand
      << " waitRadMin=" << int{document.m_waitRadMin} << " waitMin=" << int{document.m_waitMin}
      << " waitMax=" << int{document.m_waitMax} << " pickedMin=" << view.m_pickedMin
      << " pickedMax=" << view.m_pickedMax << " loaded=";
  // int{flag} prints the byte as a number, where the stream would print a character. The flags
  // stand together without blanks, so 1, 0, 1 reads 101.
  for (std::uint8_t flag : document.m_loaded) out << int{flag};
  out << " allLoaded=" << int{document.m_allLoaded} << " fileName=" << FileNameField(document.m_fileName);
  return out.str();
}

int RunSessionScript(const ParsedScript& script, const std::string& scriptName, SessionDriver& driver,
                     const CZandrelDoc& document, const CZandrelView& view) {
  // A malformed line anywhere keeps the whole script from running, even the lines parsed before
  // it.
  if (script.error) {
    std::cerr << scriptName << ':' << script.error->line << ": " << script.error->message << '\n';
    return kExitBadInput;
  }
  try {
    for (const ScriptLine& line : script.lines) RunScriptLine(line, scriptName, driver, document, view);
    FinishScript(driver);
  } catch (const SessionError& error) {
    return Report(error, scriptName);
  }
  return StatusAtTheEnd();
}

int RunSessionStream(ScriptLineReader& reader, const std::string& scriptName, SessionDriver& driver,
                     const CZandrelDoc& document, const CZandrelView& view, SavedSessionPlay play) {
  try {
    SavedSessionGate gate(play, reader.Source().Folder());
    std::string text;
    int lastLine = 0;
    while (true) {
      const ScriptLineReader::Result result = reader.Next(text);
      if (result == ScriptLineReader::Result::End) break;
      // A read failure belongs to no script line, so it is printed under the program's name and
      // not through Report. Lines already carried out stay done.
      if (result == ScriptLineReader::Result::ReadFailed) {
        std::cout << std::flush;
        std::cerr << "zandrel: " << reader.ReadFailure() << '\n';
        return kExitBadInput;
      }
      // The number comes from the reader, as lastLine still holds the line before this one.
      if (result == ScriptLineReader::Result::TooLong) throw SessionError(reader.LineNumber(), reader.TooLongMessage());
      lastLine = reader.LineNumber();
      // The gate gets the raw text and the whole parse result, errors included; this loop does not
      // look at the parse error itself. An empty event means there is nothing to run for this
      // line.
      const std::optional<ScriptLine> event = gate.Take(text, ParseScriptLine(text, lastLine), lastLine);
      if (event) RunScriptLine(*event, scriptName, driver, document, view);
    }
    // These lines must run before FinishScript, or an answer that one of them uses would count as
    // unused.
    for (const ScriptLine& line : gate.Finish(lastLine)) RunScriptLine(line, scriptName, driver, document, view);
    FinishScript(driver);
  } catch (const SessionError& error) {
    return Report(error, scriptName);
  }
  return StatusAtTheEnd();
}

// Takes the gate through the same steps as RunSessionStream but carries nothing out. The reader is
// used up by this, so running the script afterwards needs a new reading from the start.
bool CheckSessionScript(ScriptLineReader& reader, const std::string& scriptName, SavedSessionPlay play) {
  SavedSessionGate gate(play, reader.Source().Folder());
  std::string text;
  int lastLine = 0;
  try {
    while (true) {
      const ScriptLineReader::Result result = reader.Next(text);
      if (result == ScriptLineReader::Result::End) break;
      if (result == ScriptLineReader::Result::ReadFailed) {
        std::cerr << "zandrel: " << reader.ReadFailure() << '\n';
        return false;
      }
      if (result == ScriptLineReader::Result::TooLong) throw SessionError(reader.LineNumber(), reader.TooLongMessage());
      lastLine = reader.LineNumber();
      gate.Take(text, ParseScriptLine(text, lastLine), lastLine);
    }
    gate.Finish(lastLine);
  } catch (const SessionError& error) {
    std::cerr << scriptName << ':' << error.Line() << ": " << error.what() << '\n';
    return false;
  }
  return true;
}

}  // namespace zandrel
