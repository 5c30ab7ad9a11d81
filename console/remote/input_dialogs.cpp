#include "console/remote/input_dialogs.h"

#include "platform/operator.h"

bool InputDialogs::show(const QString& kind, const Notice& notice, quint64 arrival) {
  const auto quiet = quietUntil_.find(kind);
  if (open_.count(kind) || (arrival > 0 && quiet != quietUntil_.end() && arrival <= quiet->second)) {
    QString text = notice.text();
    text.replace('\n', ' ').remove('\r');
    if (log_) log_(notice.title() + ": " + text);
    return false;
  }
  open_.insert(kind);
  struct Close {
    InputDialogs& d;
    const QString& kind;
    ~Close() {
      d.open_.erase(kind);
      d.quietUntil_[kind] = d.arrivals_;
    }
  } close{*this, kind};
  // A notice has nothing to answer: nothing waits for it (the operator shows one at a time).
  return op_->tell(notice);
}
