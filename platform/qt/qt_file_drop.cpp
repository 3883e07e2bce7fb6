#include "platform/qt/qt_file_drop.h"

#include <QFile>
#include <QUrl>
#include <filesystem>

namespace zandrel {
namespace {

// One setting a line, as the session script writes it.
constexpr const char* kSettingsFormat = "application/x-zandrel-scene-settings";

// A file URL's path as the bytes of the file's name. The URL holds them percent-encoded, whatever
// they are; QUrl::toLocalFile decodes them as UTF-8 text, which loses a name that is not (a byte
// 0xFF turns into U+FFFD), so the path's encoded form is decoded to bytes instead.
std::string LocalFileBytes(const QUrl& url) {
  if (!url.host().isEmpty()) return QFile::encodeName(url.toLocalFile()).toStdString();
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

// A file URL of a path's bytes, each byte that is not a plain character of a path percent-encoded.
QUrl LocalFileUrl(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  const QByteArray bytes = QByteArray::fromStdString(error ? path : absolute.lexically_normal().string());
  return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

}  // namespace

std::optional<FileDrop> DroppedFiles(const QMimeData& data) {
  if (!data.hasUrls()) return std::nullopt;
  FileDrop drop;
  for (const QUrl& url : data.urls()) {
    if (!url.isLocalFile()) return std::nullopt;
    drop.paths.push_back(LocalFileBytes(url));
  }
  if (drop.paths.empty()) return std::nullopt;
  const QByteArray settings = data.data(kSettingsFormat);
  for (const QByteArray& setting : settings.split('\n'))
    if (!setting.isEmpty()) drop.settings.push_back(setting.toStdString());
  return drop;
}

std::unique_ptr<QMimeData> FileDropData(const FileDrop& drop) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const std::string& path : drop.paths)
    urls.push_back(LocalFileUrl(path));
  data->setUrls(urls);
  if (!drop.settings.empty()) {
    QByteArray settings;
    for (const std::string& setting : drop.settings) settings += QByteArray::fromStdString(setting) + '\n';
    data->setData(kSettingsFormat, settings);
  }
  return data;
}

}  // namespace zandrel
