// The status bar's CAP, NUM and SCRL panes show their texts only while their locks are on,
// as a keyboard's indicators do. On X11 the lock states are the keyboard's XKB indicators,
// read through xcb when the panes are made and followed through the indicator events; where
// the platform tells no lock states, each pane shows its text all the time.
#pragma once
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <array>
#include <cstdint>

class QLabel;

namespace zandrel {

class QtLockIndicators : public QObject, public QAbstractNativeEventFilter {
 public:
  // The three panes in order CAP, NUM, SCRL, each with its text set; they keep their width
  // while their text is hidden.
  QtLockIndicators(const std::array<QLabel*, 3>& panes, QObject* parent);
  ~QtLockIndicators() override;
  QtLockIndicators(const QtLockIndicators&) = delete;
  QtLockIndicators& operator=(const QtLockIndicators&) = delete;

  // True when the lock states come from the platform.
  bool Following() const { return following_; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void Show(std::uint32_t indicatorState);

  struct Pane {
    QLabel* label = nullptr;
    QString text;
    int indicator = -1;  // the XKB indicator's index, or -1 when the keyboard has none
  };
  std::array<Pane, 3> panes_;
  bool following_ = false;
  std::uint8_t xkbFirstEvent_ = 0;
};

}  // namespace zandrel
