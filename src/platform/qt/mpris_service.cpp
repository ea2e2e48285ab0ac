/*
 * Publishes a player on the D-Bus session bus under the MPRIS interfaces. Start claims a bus name
 * and registers an Impl as a virtual object, which then receives raw messages, sorts them by
 * interface and member, and turns them into calls on the MprisPlayer or into property maps built
 * afresh from it. Changes are announced by comparison: NotifyChanged sets the current properties
 * against those last heard and signals just the difference. It runs after commands, on outside
 * request, and from a timer while a song plays. The player is borrowed, so it has to outlive the
 * service.
 */
#include "platform/qt/mpris_service.h"
#include "platform/session_bus.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

namespace lumo {
namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
// Milliseconds between looks at the player during playback, so a change it makes unasked is
// announced within about a quarter of a second.
constexpr int kPollMs = 250;

QString Text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QStringList TextList(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& t : texts) list << Text(t);
  return list;
}

QString StatusName(MprisStatus status) {
  switch (status) {
    case MprisStatus::kPlaying:
      return QStringLiteral("Playing");
    case MprisStatus::kPaused:
      return QStringLiteral("Paused");
    case MprisStatus::kStopped:
      break;
  }
  return QStringLiteral("Stopped");
}

QString LoopName(MprisLoop loop) {
  switch (loop) {
    case MprisLoop::kTrack:
      return QStringLiteral("Track");
    case MprisLoop::kPlaylist:
      return QStringLiteral("Playlist");
    case MprisLoop::kNone:
      break;
  }
  return QStringLiteral("None");
}

bool LoopFromName(const QString& name, MprisLoop* loop) {
  if (name == QLatin1String("None"))
    *loop = MprisLoop::kNone;
  else if (name == QLatin1String("Track"))
    *loop = MprisLoop::kTrack;
  else if (name == QLatin1String("Playlist"))
    *loop = MprisLoop::kPlaylist;
  else
    return false;
  return true;
}

// A D-Bus object path may not be empty, so having no track is expressed by the path MPRIS reserves
// for it.
QString TrackPath(const MprisMetadata& m) { return m.trackId.empty() ? kNoTrack : Text(m.trackId); }

QVariantMap MetadataMap(const MprisMetadata& m) {
  QVariantMap map;
  map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(TrackPath(m))));
  // Without a track the map holds the id alone; clients get no empty title or address.
  if (m.trackId.empty()) return map;
  if (m.lengthMicros > 0) {
    // The cast fixes the D-Bus type as x, a signed 64-bit integer; a length of zero or less counts
    // as not known and is left out.
    map.insert(QStringLiteral("mpris:length"), QVariant::fromValue(qlonglong(m.lengthMicros)));
  }
  map.insert(QStringLiteral("xesam:title"), Text(m.title));
  if (!m.artist.empty()) map.insert(QStringLiteral("xesam:artist"), QStringList{Text(m.artist)});
  if (!m.album.empty()) map.insert(QStringLiteral("xesam:album"), Text(m.album));
  map.insert(QStringLiteral("xesam:url"), Text(m.url));
  return map;
}

// The interfaces' XML for introspection.
const char kIntrospection[] = R"(<interface name="org.mpris.MediaPlayer2">
  <method name="Raise"/>
  <method name="Quit"/>
  <property name="CanQuit" type="b" access="read"/>
  <property name="Fullscreen" type="b" access="read"/>
  <property name="CanSetFullscreen" type="b" access="read"/>
  <property name="CanRaise" type="b" access="read"/>
  <property name="HasTrackList" type="b" access="read"/>
  <property name="Identity" type="s" access="read"/>
  <property name="DesktopEntry" type="s" access="read"/>
  <property name="SupportedUriSchemes" type="as" access="read"/>
  <property name="SupportedMimeTypes" type="as" access="read"/>
</interface>
<interface name="org.mpris.MediaPlayer2.Player">
  <method name="Next"/>
  <method name="Previous"/>
  <method name="Pause"/>
  <method name="PlayPause"/>
  <method name="Stop"/>
  <method name="Play"/>
  <method name="Seek"><arg name="Offset" type="x" direction="in"/></method>
  <method name="SetPosition"><arg name="TrackId" type="o" direction="in"/><arg name="Position" type="x" direction="in"/></method>
  <method name="OpenUri"><arg name="Uri" type="s" direction="in"/></method>
  <signal name="Seeked"><arg name="Position" type="x"/></signal>
  <property name="PlaybackStatus" type="s" access="read"/>
  <property name="LoopStatus" type="s" access="readwrite"/>
  <property name="Rate" type="d" access="readwrite"/>
  <property name="Shuffle" type="b" access="readwrite"/>
  <property name="Metadata" type="a{sv}" access="read"/>
  <property name="Volume" type="d" access="readwrite"/>
  <property name="Position" type="x" access="read"/>
  <property name="MinimumRate" type="d" access="read"/>
  <property name="MaximumRate" type="d" access="read"/>
  <property name="CanGoNext" type="b" access="read"/>
  <property name="CanGoPrevious" type="b" access="read"/>
  <property name="CanPlay" type="b" access="read"/>
  <property name="CanPause" type="b" access="read"/>
  <property name="CanSeek" type="b" access="read"/>
  <property name="CanControl" type="b" access="read"/>
</interface>
)";

}  // namespace

// The object behind the service: bus messages come in through handleMessage, player changes go out
// through NotifyChanged and NotifySeeked. player has to be set before any of these run, since none
// checks it for null.
struct MprisService::Impl : public QDBusVirtualObject {
  MprisPlayer* player = nullptr;
  MprisIdentity identity;
  QString busName;
  QDBusConnection bus = QDBusConnection::sessionBus();
  QTimer poll;
  QVariantMap heard;  // the Player properties as the bus last heard them

  QVariantMap RootProperties() const {
    return {
        {QStringLiteral("CanQuit"), true},
        {QStringLiteral("Fullscreen"), false},
        {QStringLiteral("CanSetFullscreen"), false},
        {QStringLiteral("CanRaise"), true},
        {QStringLiteral("HasTrackList"), false},
        {QStringLiteral("Identity"), Text(identity.identity)},
        {QStringLiteral("DesktopEntry"), Text(identity.desktopEntry)},
        {QStringLiteral("SupportedUriSchemes"), QStringList{QStringLiteral("file")}},
        {QStringLiteral("SupportedMimeTypes"), TextList(identity.mimeTypes)},
    };
  }

  // Every Player property but Position, which changes all the time and is
  // never announced.
  QVariantMap ChangingProperties() const {
    // Read once, so that PlaybackStatus and CanPause in the same map do not contradict each other.
    MprisStatus status = player->Status();
    return {
        {QStringLiteral("PlaybackStatus"), StatusName(status)},
        {QStringLiteral("LoopStatus"), LoopName(player->LoopStatus())},
        {QStringLiteral("Rate"), 1.0},
        {QStringLiteral("Shuffle"), player->Shuffle()},
        {QStringLiteral("Metadata"), MetadataMap(player->Metadata())},
        {QStringLiteral("Volume"), player->Volume()},
        {QStringLiteral("MinimumRate"), 1.0},
        {QStringLiteral("MaximumRate"), 1.0},
        {QStringLiteral("CanGoNext"), player->CanGoNext()},
        {QStringLiteral("CanGoPrevious"), player->CanGoPrevious()},
        {QStringLiteral("CanPlay"), player->CanPlay()},
        {QStringLiteral("CanPause"), status == MprisStatus::kPlaying || player->CanPlay()},
        {QStringLiteral("CanSeek"), player->CanSeek()},
        {QStringLiteral("CanControl"), true},
    };
  }

  // For Get and GetAll, which want the position of this moment; keeping it out of
  // ChangingProperties stops NotifyChanged from sending a signal at each tick.
  QVariantMap PlayerProperties() const {
    QVariantMap map = ChangingProperties();
    map.insert(QStringLiteral("Position"),
               QVariant::fromValue(qlonglong(player->PositionMicros())));
    return map;
  }

  // Signals what differs from heard, then makes the new values the next baseline. If only Volume
  // went from 0.5 to 0.7, the signal carries Volume alone; a second call right after it finds no
  // difference and sends nothing.
  void NotifyChanged() {
    QVariantMap now = ChangingProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
      if (heard.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    }
    heard = now;
    bool playing = player->Status() == MprisStatus::kPlaying;
    // Starting an active timer would begin its interval again, and calls closer together than
    // kPollMs could then put off the tick for good. When playback ends by itself, the tick that
    // notices it announces the new status and stops the timer.
    if (playing && !poll.isActive()) poll.start();
    if (!playing) poll.stop();
    if (changed.isEmpty()) return;
    QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, kPropertiesInterface,
                                                     QStringLiteral("PropertiesChanged"));
    signal << kPlayerInterface << changed << QStringList();
    bus.send(signal);
  }

  // Position is left out of PropertiesChanged, so clients that count the time on their own learn
  // of a jump from this signal.
  void NotifySeeked() {
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, kPlayerInterface, QStringLiteral("Seeked"));
    signal << qlonglong(player->PositionMicros());
    bus.send(signal);
  }

  QString introspect(const QString& path) const override {
    return path == kObjectPath ? QString::fromLatin1(kIntrospection) : QString();
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.path() != kObjectPath) return false;
    const QString interface = message.interface();
    if (interface == kPropertiesInterface) return HandleProperties(message, connection);
    // D-Bus lets a call omit its interface; the member name then decides, with Raise and Quit
    // tried first and the rest left to the player interface.
    if (interface == kRootInterface || (interface.isEmpty() && IsRootMethod(message.member()))) {
      return Reply(message, connection, RootMethod(message.member()));
    }
    if (interface == kPlayerInterface || interface.isEmpty()) {
      return Reply(message, connection, PlayerMethod(message));
    }
    return false;
  }

  static bool IsRootMethod(const QString& member) {
    return member == QLatin1String("Raise") || member == QLatin1String("Quit");
  }

  // The command has run by now, as the value of known is computed before the call. The reply goes
  // out first, then NotifyChanged announces what the command altered without waiting for a tick.
  bool Reply(const QDBusMessage& message, const QDBusConnection& connection, bool known) {
    if (!known) return false;
    connection.send(message.createReply());
    NotifyChanged();
    return true;
  }

  bool RootMethod(const QString& member) {
    if (member == QLatin1String("Raise"))
      player->Raise();
    else if (member == QLatin1String("Quit"))
      player->Quit();
    else
      return false;
    return true;
  }

  bool PlayerMethod(const QDBusMessage& message) {
    const QString member = message.member();
    const QVariantList args = message.arguments();
    if (member == QLatin1String("PlayPause"))
      player->PlayPause();
    else if (member == QLatin1String("Play"))
      player->Play();
    else if (member == QLatin1String("Pause"))
      player->Pause();
    else if (member == QLatin1String("Stop"))
      player->Stop();
    else if (member == QLatin1String("Next"))
      player->Next();
    else if (member == QLatin1String("Previous"))
      player->Previous();
    else if (member == QLatin1String("Seek") && args.size() == 1) {
      // A copy taken beforehand, because seeking may move on to another track; Seeked is sent just
      // when the id is still the same, and a new track shows up as changed Metadata in Reply's
      // NotifyChanged.
      MprisMetadata before = player->Metadata();
      player->Seek(args[0].toLongLong());
      if (player->Metadata().trackId == before.trackId) NotifySeeked();
    } else if (member == QLatin1String("SetPosition") && args.size() == 2) {
      player->SetPosition(args[0].value<QDBusObjectPath>().path().toStdString(),
                          args[1].toLongLong());
      NotifySeeked();
    } else if (member == QLatin1String("OpenUri") && args.size() == 1) {
      player->OpenUri(args[0].toString().toStdString());
    } else {
      return false;
    }
    return true;
  }

  bool HandleProperties(const QDBusMessage& message, const QDBusConnection& connection) {
    const QVariantList args = message.arguments();
    const QString member = message.member();
    QString interface = args.value(0).toString();
    if (member == QLatin1String("GetAll") && args.size() == 1) {
      QVariantMap all = interface == kRootInterface     ? RootProperties()
                        : interface == kPlayerInterface ? PlayerProperties()
                                                        : QVariantMap();
      connection.send(message.createReply(QVariant::fromValue(all)));
      return true;
    }
    if (member == QLatin1String("Get") && args.size() == 2) {
      QString name = args[1].toString();
      QVariantMap all = interface == kRootInterface ? RootProperties() : PlayerProperties();
      if (!all.contains(name)) {
        connection.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                 QStringLiteral("No such property ") + name));
        return true;
      }
      // Get is declared to return a variant, so the value is wrapped; without QDBusVariant the
      // reply would carry the bare type, such as b for CanQuit.
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(all.value(name)))));
      return true;
    }
    if (member == QLatin1String("Set") && args.size() == 3) {
      QString name = args[1].toString();
      QVariant value = args[2].value<QDBusVariant>().variant();
      // The interface is tested first, so SetProperty never runs for another one. A read-only
      // property, an unknown one and a bad LoopStatus name all get this same error.
      if (interface != kPlayerInterface || !SetProperty(name, value)) {
        connection.send(message.createErrorReply(QDBusError::PropertyReadOnly,
                                                 name + QStringLiteral(" cannot be set")));
        return true;
      }
      connection.send(message.createReply());
      NotifyChanged();
      return true;
    }
    return false;
  }

  bool SetProperty(const QString& name, const QVariant& value) {
    if (name == QLatin1String("Volume")) {
      player->SetVolume(value.toDouble());
    } else if (name == QLatin1String("LoopStatus")) {
      MprisLoop loop;
      if (!LoopFromName(value.toString(), &loop)) return false;
      player->SetLoopStatus(loop);
    } else if (name == QLatin1String("Shuffle")) {
      player->SetShuffle(value.toBool());
    } else if (name == QLatin1String("Rate")) {
      // Only the normal rate is offered: nothing to change.
    } else {
      return false;
    }
    return true;
  }
};

MprisService::MprisService(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MprisService::~MprisService() {
  impl_->poll.stop();
  // Impl is still whole here, since members are destroyed after this body. Taking the object off
  // the bus first keeps messages from reaching it while it goes away.
  impl_->bus.unregisterObject(kObjectPath);
  impl_->bus.unregisterService(impl_->busName);
}

std::unique_ptr<MprisService> MprisService::Start(MprisPlayer* player,
                                                  const MprisIdentity& identity) {
  // Checked before Impl is built, whose bus member asks for the session bus as it is constructed.
  if (!FindSessionBus()) return nullptr;
  auto impl = std::make_unique<Impl>();
  if (!impl->bus.isConnected()) return nullptr;
  // Both are filled in before the object is registered, since from then on a message may ask for
  // them.
  impl->player = player;
  impl->identity = identity;
  QString name = QStringLiteral("org.mpris.MediaPlayer2.") + Text(identity.busSuffix);
  if (!impl->bus.registerService(name)) {
    // The plain name could not be had, as when another running copy holds it; the process id makes
    // this one differ, for example .instance4321 for process 4321.
    name += QStringLiteral(".instance") + QString::number(getpid());
    if (!impl->bus.registerService(name)) return nullptr;
  }
  impl->busName = name;
  if (!impl->bus.registerVirtualObject(kObjectPath, impl.get(), QDBusConnection::SingleNode)) {
    // No MprisService exists yet whose destructor would give the name back, so it is done by hand.
    impl->bus.unregisterService(name);
    return nullptr;
  }
  impl->poll.setInterval(kPollMs);
  // The object stays at this address when the unique_ptr is moved into the service, so the timer's
  // callback may keep the bare pointer; the timer is a member and ends with it.
  Impl* raw = impl.get();
  QObject::connect(&impl->poll, &QTimer::timeout, raw, [raw] { raw->NotifyChanged(); });
  // The starting baseline: without it the first NotifyChanged would signal the whole set as
  // changed.
  impl->heard = impl->ChangingProperties();
  if (player->Status() == MprisStatus::kPlaying) impl->poll.start();
  return std::unique_ptr<MprisService>(new MprisService(std::move(impl)));
}

void MprisService::NotifyChanged() { impl_->NotifyChanged(); }
void MprisService::NotifySeeked() { impl_->NotifySeeked(); }
std::string MprisService::BusName() const { return impl_->busName.toStdString(); }

}  // namespace lumo
