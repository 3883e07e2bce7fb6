// Files in a drag's data: local file URLs, with the load settings that a replay adds under a
// format of the program's own (other programs' drags carry none).
#pragma once
#include <QMimeData>
#include <memory>
#include <optional>

#include "platform/file_drop.h"

namespace zandrel {

// The files of a drag; nothing when it holds no URL or one that is not a local file.
std::optional<FileDrop> DroppedFiles(const QMimeData& data);
// A drag's data for a drop of these files and settings.
std::unique_ptr<QMimeData> FileDropData(const FileDrop& drop);

}  // namespace zandrel
