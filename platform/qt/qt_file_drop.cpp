/*
 * Translates between a drag's MIME data and a FileDrop in both directions, so that what
 * FileDropData packs, DroppedFiles reads back with absolute paths.
 */
#include "platform/qt/qt_file_drop.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace zandrel {
namespace {

// One setting a line, as the session script writes it.
constexpr const char* kSettingsFormat = "application/x-zandrel-scene-settings";

}  // namespace

std::optional<FileDrop> DroppedFiles(const QMimeData& data) {
  if (!data.hasUrls()) return std::nullopt;
  FileDrop drop;
  for (const QUrl& url : data.urls()) {
    // One URL that is not local refuses the whole drag, even after earlier paths were collected.
    if (!url.isLocalFile()) return std::nullopt;
    drop.paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  if (drop.paths.empty()) return std::nullopt;
  const QByteArray settings = data.data(kSettingsFormat);
  // Two settings arrive as "a\nb\n" and split into "a", "b" and an empty piece, which is skipped;
  // absent data likewise adds none.
  for (const QByteArray& setting : settings.split('\n'))
    if (!setting.isEmpty()) drop.settings.push_back(setting.toStdString());
  return drop;
}

std::unique_ptr<QMimeData> FileDropData(const FileDrop& drop) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  // Relative paths are resolved against the current directory.
  for (const std::string& path : drop.paths)
    urls.push_back(QUrl::fromLocalFile(QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).absoluteFilePath()));
  data->setUrls(urls);
  if (!drop.settings.empty()) {
    QByteArray settings;
    for (const std::string& setting : drop.settings) settings += QByteArray::fromStdString(setting) + '\n';
    data->setData(kSettingsFormat, settings);
  }
  return data;
}

}  // namespace zandrel
