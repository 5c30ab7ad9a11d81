#pragma once

// Host names looked up without waiting: a name server may take seconds to answer, and nothing that
// runs on the main thread (a DMX frame, a GO) may wait for it. The answer comes later from the event
// loop; nothing is called once `context` has gone.

#include <QHostAddress>
#include <QList>
#include <QString>
#include <functional>

class QObject;

// `answer` gets the addresses found (empty when none) and, when none, why.
using HostLookupAnswer = std::function<void(const QList<QHostAddress>& addresses, const QString& error)>;
using HostLookup = std::function<void(const QString& name, QObject* context, HostLookupAnswer answer)>;

// The system's resolver (QHostInfo::lookupHost).
HostLookup systemHostLookup();
