#include "platform/qt/qt_lock_indicators.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <cstdlib>
#include <cstring>

#if ZANDREL_WITH_XKB
#include <xcb/xcb.h>
// xkb.h names a field "explicit", a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#endif

namespace zandrel {
namespace {

// The XKB names of the indicators, in the panes' order.
constexpr std::array<const char*, 3> kIndicatorNames = {"Caps Lock", "Num Lock", "Scroll Lock"};

#if ZANDREL_WITH_XKB
xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->connection() : nullptr;
}

// The index of the named indicator of the core keyboard, and whether it is on; nothing when
// the keyboard has no such indicator.
bool FindIndicator(xcb_connection_t* connection, const char* name, int& index, bool& on) {
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  if (atom == nullptr) return false;
  xcb_xkb_get_named_indicator_reply_t* reply = xcb_xkb_get_named_indicator_reply(
      connection,
      xcb_xkb_get_named_indicator(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_LED_CLASS_DFLT_XI_CLASS,
                                  XCB_XKB_ID_DFLT_XI_ID, atom->atom),
      nullptr);
  std::free(atom);
  if (reply == nullptr) return false;
  const bool found = reply->found != 0;
  index = reply->ndx;
  on = reply->on != 0;
  std::free(reply);
  return found;
}
#endif

}  // namespace

QtLockIndicators::QtLockIndicators(const std::array<QLabel*, 3>& panes, QObject* parent) : QObject(parent) {
  for (std::size_t i = 0; i < panes.size(); ++i) {
    panes_[i].label = panes[i];
    panes_[i].text = panes[i]->text();
    // The pane keeps the width of its text, so that the bar does not move as locks change.
    panes[i]->setMinimumWidth(panes[i]->sizeHint().width());
  }
#if ZANDREL_WITH_XKB
  xcb_connection_t* connection = X11Connection();
  const xcb_query_extension_reply_t* xkb = connection != nullptr ? xcb_get_extension_data(connection, &xcb_xkb_id) : nullptr;
  if (xkb == nullptr || !xkb->present) return;
  xkbFirstEvent_ = xkb->first_event;
  std::uint32_t state = 0;
  for (std::size_t i = 0; i < panes_.size(); ++i) {
    bool on = false;
    if (FindIndicator(connection, kIndicatorNames[i], panes_[i].indicator, on) && on)
      state |= 1u << panes_[i].indicator;
  }
  // Only the indicator events change here; the selection of Qt's own XKB events stays.
  xcb_xkb_select_events(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY, 0,
                        XCB_XKB_EVENT_TYPE_INDICATOR_STATE_NOTIFY, 0, 0, nullptr);
  xcb_flush(connection);
  following_ = true;
  QCoreApplication::instance()->installNativeEventFilter(this);
  Show(state);
#endif
}

QtLockIndicators::~QtLockIndicators() {
  if (following_ && QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool QtLockIndicators::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) {
  (void)result;
#if ZANDREL_WITH_XKB
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7F) != xkbFirstEvent_) return false;
  const auto* notify = reinterpret_cast<const xcb_xkb_indicator_state_notify_event_t*>(event);
  if (notify->xkbType == XCB_XKB_INDICATOR_STATE_NOTIFY) Show(notify->state);
#else
  (void)eventType, (void)message;
#endif
  return false;  // Qt handles the event as well
}

void QtLockIndicators::Show(std::uint32_t indicatorState) {
  for (const Pane& pane : panes_) {
    const bool on = pane.indicator >= 0 && (indicatorState >> pane.indicator & 1u) != 0;
    pane.label->setText(on ? pane.text : QString());
  }
}

}  // namespace zandrel
