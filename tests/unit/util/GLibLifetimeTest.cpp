#include "util/GLibLifetime.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RunUntil.h"
#include "doubles/DBusMock.h"
#include "util/ListenerList.h"

namespace tessera {
namespace {

using namespace std::chrono_literals;
using testing::runLoopUntil;

// Runs the loop until every source that is ready now, and a zero timeout after them, has
// been dispatched.
void drainLoop() {
    bool reached = false;
    runSoon([&] { reached = true; }, G_PRIORITY_LOW);
    ASSERT_TRUE(runLoopUntil([&] { return reached; }, 5s));
}

TEST(GWeakPtr, EmptiesWhenTheObjectGoesAndCopiesFollow) {
    GObject* object = G_OBJECT(g_cancellable_new());
    GWeakPtr<GObject> weak(object);
    GWeakPtr<GObject> copy = weak;
    EXPECT_EQ(weak.get().get(), object);
    {
        // A strong reference from get keeps it alive.
        GRefPtr<GObject> held = copy.get();
        g_object_unref(object);
        EXPECT_FALSE(weak.expired());
    }
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(copy.expired());
    EXPECT_FALSE(GWeakPtr<GObject>().get());
}

void countCancelled(GCancellable*, gpointer data) {
    ++*static_cast<int*>(data);
}

TEST(SignalConnection, DisconnectsWhenItGoesAndNotBefore) {
    GRefPtr<GCancellable> first = adoptGRef(g_cancellable_new());
    GRefPtr<GCancellable> second = adoptGRef(g_cancellable_new());
    int heard = 0;
    std::optional<SignalConnection> kept;
    {
        SignalConnection moved = SignalConnection::connect(first.get(), "cancelled",
                                                           G_CALLBACK(&countCancelled), &heard);
        kept.emplace(std::move(moved));  // the moved-from connection disconnects nothing
        SignalConnection dropped = SignalConnection::connect(second.get(), "cancelled",
                                                             G_CALLBACK(&countCancelled), &heard);
        EXPECT_TRUE(dropped.isConnected());
    }
    EXPECT_TRUE(kept->isConnected());
    g_cancellable_cancel(second.get());
    EXPECT_EQ(heard, 0);
    g_cancellable_cancel(first.get());
    EXPECT_EQ(heard, 1);
    kept.reset();
    g_cancellable_reset(first.get());
    g_cancellable_cancel(first.get());
    EXPECT_EQ(heard, 1);
}

TEST(SignalConnection, OutlivesItsInstanceQuietly) {
    int heard = 0;
    GCancellable* instance = g_cancellable_new();
    SignalConnection connection =
        SignalConnection::connect(instance, "cancelled", G_CALLBACK(&countCancelled), &heard);
    g_object_unref(instance);
    EXPECT_FALSE(connection.isConnected());
    connection.disconnect();  // no warning about an unknown handler
    EXPECT_EQ(heard, 0);
}

void countSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                 GVariant*, gpointer data) {
    ++*static_cast<int*>(data);
}

// A signal sent after the subscription went is not heard: the witness, subscribed all
// along and sent after it, arrives in order behind it.
TEST(DBusSubscription, HearsItsSignalUntilItGoesAndMovesWithItsOwner) {
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.up()) << bus.error();
    GDBusConnection* connection = bus.connection();
    auto emit = [&](const char* member) {
        g_dbus_connection_emit_signal(connection, nullptr, "/test", "org.tessera.Test", member,
                                      nullptr, nullptr);
    };
    int witnessed = 0;
    DBusSubscription witness = DBusSubscription::subscribe(
        connection, nullptr, "org.tessera.Test", "Witness", "/test", &countSignal, &witnessed);
    int heard = 0;
    std::optional<DBusSubscription> kept;
    {
        DBusSubscription first = DBusSubscription::subscribe(
            connection, nullptr, "org.tessera.Test", "Ping", "/test", &countSignal, &heard);
        kept.emplace(std::move(first));
        EXPECT_FALSE(first.isActive());
    }
    ASSERT_TRUE(kept->isActive());
    emit("Ping");
    ASSERT_TRUE(runLoopUntil([&] { return heard == 1; }, 5s));

    kept.reset();
    emit("Ping");
    emit("Witness");
    ASSERT_TRUE(runLoopUntil([&] { return witnessed == 1; }, 5s));
    EXPECT_EQ(heard, 1);
}

struct SourceOwner {
    int fired = 0;
    OwnedSource timeout;
    OwnedSource idle;
    OwnedSource repeating;
};

TEST(OwnedSource, NeverFiresForAnOwnerThatHasGone) {
    int firedAfterOwner = 0;
    auto owner = std::make_unique<SourceOwner>();
    owner->timeout = OwnedSource::timeout(0ms, [&] { ++firedAfterOwner; });
    owner->idle = OwnedSource::idle([&] { ++firedAfterOwner; });
    owner->repeating = OwnedSource::repeating(0ms, [&] {
        ++firedAfterOwner;
        return true;
    });
    EXPECT_TRUE(owner->timeout.isActive());
    owner.reset();
    drainLoop();
    EXPECT_EQ(firedAfterOwner, 0);
}

TEST(RunSoonWhile, RunsForALiveOwnerAndNeverForOneThatWent) {
    int ran = 0;
    Lifetime kept;
    auto gone = std::make_unique<Lifetime>();
    runSoonWhile(kept.weak(), [&] { ran += 1; });
    runSoonWhile(gone->weak(), [&] { ran += 10; });
    EXPECT_EQ(ran, 0);
    gone.reset();
    drainLoop();
    EXPECT_EQ(ran, 1);
}

TEST(OwnedSource, RunsOnceOrWhileAskedAndMayDestroyItsOwnerFromInside) {
    auto owner = std::make_unique<SourceOwner>();
    SourceOwner* raw = owner.get();
    owner->timeout = OwnedSource::timeout(0ms, [raw] { ++raw->fired; });
    owner->repeating = OwnedSource::repeating(0ms, [raw] { return ++raw->fired < 4; });
    ASSERT_TRUE(runLoopUntil([&] { return !raw->repeating.isActive(); }, 5s));
    drainLoop();
    EXPECT_EQ(raw->fired, 4);  // once, then three ticks
    EXPECT_FALSE(raw->timeout.isActive());

    bool ran = false;
    owner->idle = OwnedSource::idle([&] {
        owner.reset();  // destroys this very source and the function it runs
        ran = true;
    });
    ASSERT_TRUE(runLoopUntil([&] { return ran; }, 5s));
    EXPECT_EQ(owner, nullptr);
}

// An owner of asynchronous reads, in the form the vocabulary asks for.
class Reader {
  public:
    static int completions;  // every completion, whether it reached a reader or not
    static int reached;      // the completions that went on to their reader

    explicit Reader(const std::string& path)
        : file_(adoptGRef(g_file_new_for_path(path.c_str()))) {}

    void read() {
        g_file_read_async(file_.get(), G_PRIORITY_DEFAULT, cancellable_.get(), &Reader::onRead,
                          this);
    }
    void connect(uint16_t port) {
        client_ = adoptGRef(g_socket_client_new());
        g_socket_client_connect_to_host_async(client_.get(), "127.0.0.1", port, cancellable_.get(),
                                              &Reader::onConnected, this);
    }

    std::vector<std::string> outcomes;

  private:
    static void onRead(GObject* source, GAsyncResult* result, gpointer data) {
        ++completions;
        GErrorOut error;
        GRefPtr<GFileInputStream> stream =
            adoptGRef(g_file_read_finish(G_FILE(source), result, error.out()));
        auto* self = completionOwner<Reader>(data, error.get());
        if (!self) {
            return;
        }
        ++reached;
        self->outcomes.push_back(stream ? "opened" : "failed");
    }
    static void onConnected(GObject* source, GAsyncResult* result, gpointer data) {
        ++completions;
        GErrorOut error;
        GRefPtr<GSocketConnection> connection = adoptGRef(
            g_socket_client_connect_to_host_finish(G_SOCKET_CLIENT(source), result, error.out()));
        auto* self = completionOwner<Reader>(data, error.get());
        if (!self) {
            return;
        }
        ++reached;
        self->outcomes.push_back(connection ? "connected" : "refused");
    }

    GRefPtr<GFile> file_;
    GRefPtr<GSocketClient> client_;
    OwnedCancellable cancellable_;  // last: cancelled before the rest goes
};
int Reader::completions = 0;
int Reader::reached = 0;

// A file with something in it, for reads to open.
std::string readableFile() {
    static const std::string path = [] {
        std::string p =
            std::string(g_get_tmp_dir()) + "/tessera-lifetime-" + std::to_string(getpid()) + ".txt";
        g_file_set_contents(p.c_str(), "x", 1, nullptr);
        return p;
    }();
    return path;
}

uint16_t closedPort() {
    GRefPtr<GSocketListener> listener = adoptGRef(g_socket_listener_new());
    uint16_t port = g_socket_listener_add_any_inet_port(listener.get(), nullptr, nullptr);
    g_socket_listener_close(listener.get());
    return port;
}

TEST(Completion, ReachesALiveOwnerWithItsResultOrError) {
    Reader::completions = 0;
    Reader reader(readableFile());
    reader.read();
    reader.connect(closedPort());
    ASSERT_TRUE(runLoopUntil([&] { return reader.outcomes.size() == 2; }, 10s));
    std::sort(reader.outcomes.begin(), reader.outcomes.end());
    EXPECT_EQ(reader.outcomes, (std::vector<std::string>{"opened", "refused"}));
}

TEST(Completion, AfterItsOwnerWentTouchesNothingOfIt) {
    Reader::completions = 0;
    auto reader = std::make_unique<Reader>(readableFile());
    reader->read();
    reader->connect(closedPort());
    Reader::reached = 0;
    reader.reset();  // the sanitizers catch any touch of the freed reader
    ASSERT_TRUE(runLoopUntil([] { return Reader::completions == 2; }, 10s));
    EXPECT_EQ(Reader::reached, 0);
}

struct Listener {
    std::string name;
    std::vector<std::string>* heard;
    Registration registration;
};

TEST(Registration, TakesItsListenerOffWhenItGoesAndOutlivesTheList) {
    std::vector<std::string> heard;
    auto list = std::make_unique<ListenerList<Listener>>();
    auto tell = [&] { list->forEach([&](Listener& l) { l.heard->push_back(l.name); }); };
    auto first = std::make_unique<Listener>(Listener{"first", &heard, {}});
    Listener second{"second", &heard, {}};
    first->registration = list->add(first.get());
    second.registration = list->add(&second);
    Registration again = list->add(&second);  // listed once
    tell();
    first.reset();
    tell();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "second"}));

    // A listener that goes while the others are told is not told afterwards.
    heard.clear();
    Listener third{"third", &heard, list->add(nullptr)};
    third.registration = list->add(&third);
    list->forEach([&](Listener& l) {
        heard.push_back(l.name);
        third.registration.reset();
    });
    EXPECT_EQ(heard, (std::vector<std::string>{"second"}));

    list.reset();
    second.registration.reset();  // the list has gone: nothing to take back
    EXPECT_FALSE(second.registration.isActive());
}

}  // namespace
}  // namespace tessera
