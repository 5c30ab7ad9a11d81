/*
 * Parses and runs the remote text commands. ParseMsg splits a message at kRecordSeparator into a
 * bounded number of pieces. runPieces runs them one by one through ProcessMsg and starts the
 * pause_ timer after each piece a separator ended, so those pieces are spaced by kPieceSpacingMs.
 * stepping_ keeps a second message from starting a parallel run. ProcessMsg lower-cases A to Z,
 * dispatches on the leading word, and turns any exception into the syntax-error reply. The parsing
 * helpers return nothing rather than throw, and the do* methods throw CommandSyntaxError when they
 * reject an argument.
 */
#include "console/remote/remote_commands.h"

#include <cfenv>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "console/remote/remote_clock.h"
#include "console/remote/remote_host.h"
#include "platform/clock.h"

namespace {

// Any failure while a command runs ends it with the syntax-error reply.
struct CommandSyntaxError : std::runtime_error {
  CommandSyntaxError() : std::runtime_error("syntax") {}
};

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// Only trailing CR and LF are removed, so "goto 1\r\n" becomes "goto 1" while other trailing
// controls stay.
QString withoutLineEnd(const QString& text) {
  qsizetype n = text.size();
  while (n > 0 && (text[n - 1] == u'\r' || text[n - 1] == u'\n')) --n;
  return text.left(n);
}

// Letters outside A to Z are left as they are, whatever the locale.
QString foldCommandCase(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
  return out;
}

QString trimControls(const QString& text) {
  qsizetype first = 0, last = text.size();
  while (first < last && text[first].unicode() <= 0x20) ++first;
  while (last > first && text[last - 1].unicode() <= 0x20) --last;
  return text.mid(first, last - first);
}

// The key is the cue number times 100, rounded: "1.5" gives 150, "1e2" gives 10000, and "0.125"
// gives 12.5, which ties to even as 12.
std::optional<int> cueNumberKey(const QString& text) {
  // [sign] digits [. digits] [e [sign] digits], with at least one digit in the mantissa.
  qsizetype i = 0;
  const qsizetype n = text.size();
  if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
  int mantissaDigits = 0;
  while (i < n && isDigit(text[i])) ++i, ++mantissaDigits;
  if (i < n && text[i] == u'.') {
    ++i;
    while (i < n && isDigit(text[i])) ++i, ++mantissaDigits;
  }
  // A sign or a point alone is refused, as is an exponent with no mantissa, such as "." or "e5".
  if (mantissaDigits == 0) return std::nullopt;
  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
    int exponentDigits = 0;
    while (i < n && isDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return std::nullopt;
  }
  // Any trailing text, an inner blank included, refuses the whole number: "1 2" gives nothing.
  if (i != n) return std::nullopt;
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  // Nearest rounding is forced for nearbyint and the caller's mode is restored afterwards, so ties
  // go to even whatever mode is in force.
  const int savedMode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double key = std::nearbyint(value * 100.0);
  std::fesetround(savedMode);
  // Keys outside int are refused: "1e8" gives 1e10, and "1e307" overflows to infinity.
  if (!(key >= double(INT_MIN) && key <= double(INT_MAX))) return std::nullopt;
  return int(key);
}

// Leading blanks are skipped but trailing ones are not: " 5" gives 5 while "5 " gives nothing, and
// a sign without digits gives nothing.
std::optional<int> parseCommandInteger(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i == n) return std::nullopt;
  long long value = 0;
  for (; i < n; ++i) {
    if (!isDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i].unicode() - u'0');
    // Stopping at INT_MAX + 1 bounds the accumulator yet still lets "-2147483648" through; the
    // check below refuses "+2147483648".
    if (value > 1LL + INT_MAX) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return int(value);
}

RemoteCommands::RemoteCommands(RemoteHost& host, RemoteClock& clock, RemoteReplies& replies)
    : host_(host), clock_(clock), replies_(replies), pause_(std::make_unique<ClockTimer>(clock)) {
  pause_->setSingleShot(true);
  pause_->setInterval(kPieceSpacingMs);
  // Each timeout continues the run through queueStep, so the next piece starts only after the
  // spacing.
  QObject::connect(pause_.get(), &ClockTimer::timeout, [this] { queueStep(); });
}

RemoteCommands::~RemoteCommands() = default;

void RemoteCommands::trace(const QString& line) {
  if (host_.LogLevel() > 0) host_.toolLog(line);
}

void RemoteCommands::ProcessMsg(const QString& received) {
  const QString original = withoutLineEnd(received);
  trace("In: " + quoted(original));
  const QString message = foldCommandCase(original);
  try {
    if (message.startsWith(u"goto")) {
      doGoto(message);
    } else if (message.startsWith(u"play")) {
      // The line end a transport kept counts here: "play" followed by CR LF is not a bare "play".
      doPlay(foldCommandCase(received));
    } else if (message.startsWith(u"stop")) {
      host_.btnstoploopClick();
    } else if (message.startsWith(u"end")) {
      host_.keyend();
    } else if (message.startsWith(u"set")) {
      doSet(message);
    } else if (message.startsWith(u"back")) {
      host_.GoBack();
    } else if (message.startsWith(u"record")) {
      host_.btnRecordClick();
    } else if (message.startsWith(u"reset")) {
      host_.mreset();
    } else if (message.startsWith(u"read")) {
      doRead(message);
    } else {
      replies_.senderror(kUnknownCommandReply + quoted(message));
      host_.toolLog("Unknown command: " + quoted(message));
    }
  } catch (...) {
    replies_.senderror(kSyntaxErrorReply);
  }
}

void RemoteCommands::ParseMsg(const QString& message) {
  QString rest = message;
  int taken = 0;
  bool cut = false;
  for (qsizetype sep = rest.indexOf(QChar(kRecordSeparator)); sep >= 0;
       sep = rest.indexOf(QChar(kRecordSeparator))) {
    if (taken == kMaxPiecesPerMessage) {
      // The commands left out are counted as they would have run: empty pieces between separators
      // are none, and neither is an empty remainder.
      int dropped = 0;
      // For a remainder "c||d" the pieces are "c", "" and "d", so two are counted.
      for (const QStringView piece : QStringView(rest).split(QChar(kRecordSeparator)))
        dropped += !piece.isEmpty();
      host_.toolLog("Follow-spot message cut after " + QString::number(kMaxPiecesPerMessage) +
                    " commands: " + quoted(rest));
      if (dropped > 0) replies_.senderror(kTooManyCommandsReply.arg(dropped));
      cut = true;
      break;
    }
    // A piece ended by a separator carries pauseAfter, so the spacing timer runs after it.
    pieces_.push_back({rest.left(sep), true});
    ++taken;
    rest = rest.mid(sep + 1);
  }
  // What follows the last separator is a command even when empty (an empty one is answered with the
  // unknown-command reply); the rest of a message that was cut is not.
  if (!cut) pieces_.push_back({rest, false});
  // While a run is stepping, the new pieces join its queue and run after the earlier ones.
  if (!stepping_) runPieces();
}

void RemoteCommands::queueStep() {
  // When queue_ is set it decides when the next piece runs; without it the run continues at once,
  // nested in this call.
  if (queue_)
    queue_([this] { runPieces(); });
  else
    runPieces();
}

void RemoteCommands::runPieces() {
  // The run ends here: stepping_ clears so the next ParseMsg starts a new run, and piecesDone_ is
  // called.
  if (pieces_.empty()) {
    stepping_ = false;
    if (piecesDone_) piecesDone_();
    return;
  }
  stepping_ = true;
  const Piece piece = std::move(pieces_.front());
  pieces_.pop_front();
  // An empty piece ended by a separator is skipped, but an empty final piece still reaches
  // ProcessMsg and gets the unknown-command reply.
  if (!piece.text.isEmpty() || !piece.pauseAfter) ProcessMsg(piece.text);
  // After a separator the timer spaces the next piece; otherwise the next one comes through
  // queueStep, or the run finishes at once when nothing is left.
  if (piece.pauseAfter)
    pause_->start();
  else if (!pieces_.empty())
    queueStep();
  else
    runPieces();
}

// The first row whose stored cue number equals key wins, and 0 means none because rows start at 1.
int RemoteCommands::findCueRow(int key) const {
  const int count = host_.CueCount();
  for (int row = 1; row <= count; ++row)
    if (host_.cueNumber(row) == key) return row;
  return 0;
}

int RemoteCommands::checkedChannel(const QString& text) const {
  const auto channel = parseCommandInteger(text);
  // A channel outside 1..MaxChannels is a syntax error, and so is any text that is not an integer.
  if (!channel || *channel < 1 || *channel > host_.MaxChannels()) throw CommandSyntaxError();
  return *channel;
}

void RemoteCommands::doGoto(const QString& message) {
  const auto key = cueNumberKey(trimControls(message.mid(4)));
  if (!key) throw CommandSyntaxError();
  // An unknown cue number leaves the selection as it is and sends no reply.
  if (const int row = findCueRow(*key)) {
    host_.chooseCue(row, false);
  }
}

void RemoteCommands::doPlay(const QString& message) {
  // Anything after the word, a blank or a line end included, is an argument: an empty one is no
  // cue number.
  if (message.size() > 4) {
    const QString argument = trimControls(message.mid(4));
    if (argument == u"next") {
      host_.btnPlayClick();
      return;
    }
    const auto key = cueNumberKey(argument);
    if (!key) throw CommandSyntaxError();
    if (const int row = findCueRow(*key)) {
      host_.setCurrentCue(row);
      host_.chooseCue(row, true);
    }
  }
  // Also reached for a bare "play" or an unknown cue number, in which case the cue already
  // selected is sent.
  clock_.pumpEvents();
  host_.SendCue();
}

void RemoteCommands::doSet(const QString& message) {
  const QString rest = trimControls(message.mid(3));
  const qsizetype at = rest.indexOf(u'@');
  if (at < 0) throw CommandSyntaxError();
  // Only blanks before the channel are allowed: "set 5 @ 50" leaves "5 " before the '@', which is
  // refused.
  const int channel = checkedChannel(rest.left(at));
  const auto level = parseCommandInteger(rest.mid(at + 1));
  const bool raw = host_.isRawChannel(channel);
  if (!level || *level < 0 || *level > (raw ? 255 : 100)) throw CommandSyntaxError();
  host_.setChannelLevel(channel, QString::number(*level));
  host_.sendDMX();
  host_.setRemoteEdited(true);
  // Percent channels are stored on the 0..255 scale, so 50 becomes 127.5, while raw channels keep
  // their value.
  host_.setCurrentLevel(channel, raw ? float(*level) : float(*level * 2.55));
}

void RemoteCommands::doRead(const QString& message) {
  const int channel = checkedChannel(trimControls(message.mid(4)));
  // An empty entry is filled with "0" first, so the reply is never a bare "read".
  if (host_.channelLevel(channel).isEmpty()) host_.setChannelLevel(channel, "0");
  // The reply is what the channel's entry shows, which after a cue has ended is the selected next
  // cue's level rather than the one on stage.
  const QString reply = "read" + host_.channelLevel(channel);
  replies_.postWebReply(reply);
  // The web side always gets the reply; the remote client gets it through senderror only while it
  // is connected.
  if (replies_.remoteClientConnected()) replies_.senderror(reply);
  trace("Send: " + reply);
}
