#include "session/session_runner.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <sstream>

#include "session/plane_dump.h"
#include "app/zandrel_view.h"
#include "platform/image_files.h"
#include "scene/zandrel_doc.h"

namespace zandrel {
namespace {

std::string FileNameField(const std::string& name) {
  if (name.empty() || name.find_first_of(" \t\n\"\\") != std::string::npos) return session_log::Quote(name);
  return name;
}

// The rectangle of an expose; one reaching past the largest coordinate ends there.
CRect ExposedRect(const ScriptLine& line) {
  const auto end = [](int start, int length) {
    const long long sum = static_cast<long long>(start) + length;
    return static_cast<int>(std::min<long long>(sum, std::numeric_limits<int>::max()));
  };
  return {line.point.x, line.point.y, end(line.point.x, line.width), end(line.point.y, line.height)};
}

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
      if (!DumpPlane(document, document.m_result.data(), line.file))
        throw SessionError(line.line, "cannot write " + line.file, 1);
      break;
    case Kind::DumpBand:
      if (!DumpPlane(document, document.m_band[line.band - 1].data(), line.file))
        throw SessionError(line.line, "cannot write " + line.file, 1);
      break;
    case Kind::Screenshot:
      if (!WritePicture(driver.Screenshot(), line.file)) throw SessionError(line.line, "cannot write " + line.file, 1);
      break;
    case Kind::Scene: driver.DropFiles(line.scene); break;
    case Kind::State: session_log::Line(SessionStateLine(document, view)); break;
    case Kind::Answer: driver.Answers().Push(line.answer); break;
  }
}

}  // namespace

std::string SessionStateLine(const CZandrelDoc& document, const CZandrelView& view) {
  std::ostringstream out;
  out << "state lastOp=" << document.m_lastOp << " selBand=" << document.m_selBand
      << " waitRadMin=" << int{document.m_waitRadMin} << " waitMin=" << int{document.m_waitMin}
      << " waitMax=" << int{document.m_waitMax} << " pickedMin=" << view.m_pickedMin
      << " pickedMax=" << view.m_pickedMax << " loaded=";
  for (std::uint8_t flag : document.m_loaded) out << int{flag};
  out << " allLoaded=" << int{document.m_allLoaded} << " fileName=" << FileNameField(document.m_fileName);
  return out.str();
}

int RunSessionScript(const ParsedScript& script, const std::string& scriptName, SessionDriver& driver,
                     const CZandrelDoc& document, const CZandrelView& view) {
  if (script.error) {
    std::cerr << scriptName << ':' << script.error->line << ": " << script.error->message << '\n';
    return 2;
  }
  try {
    for (const ScriptLine& line : script.lines) {
      driver.Answers().SetCurrentLine(line.line);
      RunLine(line, driver, document, view);
    }
    if (!driver.Answers().Empty()) {
      const SessionAnswer& unused = driver.Answers().Front();
      throw SessionError(unused.line, "answer '" + unused.kind + "' was never used: no modal UI opened for it");
    }
  } catch (const SessionError& error) {
    std::cout << std::flush;
    std::cerr << scriptName << ':' << error.Line() << ": " << error.what() << '\n';
    return error.ExitStatus();
  }
  return 0;
}

bool ReadSessionScript(const std::string& path, std::string& text, std::string& error) {
  // Read with plain stream calls: a folder opens on Linux but fails on the first read.
  const bool standardInput = path == "-";
  const std::string name = standardInput ? std::string("from standard input") : path;
  std::error_code status;
  if (!standardInput && std::filesystem::is_directory(path, status)) {
    error = "cannot read the session script " + name + ": it is a folder";
    return false;
  }
  std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot read the session script " + name + ": " + std::strerror(errno);
    return false;
  }
  text.clear();
  char buffer[65536];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
  const bool failed = std::ferror(file) != 0;
  const int reason = errno;
  if (!standardInput) std::fclose(file);
  if (failed) {
    error = "cannot read the session script " + name + ": " + std::strerror(reason);
    return false;
  }
  return true;
}

}  // namespace zandrel
