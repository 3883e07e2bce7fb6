// A session script's events as real input to the window: menu actions triggered, key events
// through the shortcut map, mouse events, wheel turns and drops of files on the view, real window
// resizes; the screenshot is the view as it paints itself.
#pragma once
#include <QEvent>
#include <QSize>
#include <QString>

#include "platform/qt/qt_modal_answers.h"
#include "platform/session.h"

namespace zandrel {

class QtMainWindow;
class QtWindowSystem;

class QtSessionDriver : public SessionDriver {
 public:
  // Attaches to the window system for as long as the driver lives.
  QtSessionDriver(QtMainWindow& window, QtWindowSystem& windowSystem);
  ~QtSessionDriver() override;
  QtSessionDriver(const QtSessionDriver&) = delete;
  QtSessionDriver& operator=(const QtSessionDriver&) = delete;

  // Waits until the window shows, then gives the view its client size; false when it does not
  // take that size.
  bool Prepare(QSize clientSize);
  // Resizes the window so that the view's client area becomes size, and waits until the resize
  // has arrived; false when the window does not take that size.
  bool SetClientSize(QSize size);

  void Resize(int width, int height) override;
  void Expose(const CRect& rect) override;
  void Command(unsigned id) override;
  void Key(const std::string& key, unsigned command) override;
  void Popup(CPoint client, unsigned command) override;
  void Click(CPoint client) override;
  void DropFiles(const FileDrop& drop) override;
  // The pointer moved to the point, the wheel turned a notch there, a middle-button drag from
  // the client area's centre, the Home key, or the pointer moved to the point and the P key.
  void Inspect(const InspectionEvent& event) override;
  ClientPicture Screenshot() override;
  SessionAnswers& Answers() override { return answers_; }

 private:
  // Throws what went wrong while the event was carried out.
  void ThrowRecordedError();
  // Ends an event: the window catches up, then what went wrong is thrown.
  void FinishEvent();
  void SendMouse(CPoint client, Qt::MouseButton button);
  // One mouse event at a device point of the view (in doubles: a drag may end far outside it).
  void SendMouseEvent(QEvent::Type type, double x, double y, Qt::MouseButton button, Qt::MouseButtons buttons);
  void SendWheel(CPoint client, int angle);
  void SendViewKey(Qt::Key key, const QString& text);

  QtMainWindow& window_;
  QtWindowSystem& windowSystem_;
  SessionAnswers answers_;
  QtModalAnswers modal_;
};

}  // namespace zandrel
