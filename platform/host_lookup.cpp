/*
 * Adapts QHostInfo's asynchronous lookup to HostLookup and passes an error text only when no
 * address was found.
 */
#include "platform/host_lookup.h"

#include <QHostInfo>

HostLookup systemHostLookup() {
  return [](const QString& name, QObject* context, HostLookupAnswer answer) {
    QHostInfo::lookupHost(name, context, [answer = std::move(answer)](const QHostInfo& info) {
      answer(info.addresses(), info.addresses().isEmpty() ? info.errorString() : QString());
    });
  };
}
