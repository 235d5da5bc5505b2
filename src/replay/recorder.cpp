/*
 * Turns a running session into a record, frame by frame. The launch hook writes the session's
 * start once and, at each launch, attaches the state to the engine as input tap, pause and advert
 * observer and frame hooks. Input gathers in memory until point() writes it under the frame's
 * line, after the events phase; check() then writes what the frame logged, saved and left behind,
 * and flushes. Both work only while writing() holds, so the first failure ends the record while
 * the game goes on. The session must outlive the recorder, whose destructor still detaches from
 * it.
 */
#include "replay/recorder.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/input_router.h"
#include "platform/ui.h"
#include "replay/record_probe.h"
#include "session/game_session.h"
#include "session/options.h"

namespace tg {

// Shared with the engine's hooks, which may outlive the recorder (hooks cannot be taken back).
struct SessionRecorder::State : InputTap, std::enable_shared_from_this<SessionRecorder::State> {
    GameSession* session = nullptr;
    std::FILE* out = nullptr;
    // Cleared when the recorder goes; callbacks that still hold the state then do nothing.
    bool alive = true;
    // Never reset: after one failed write nothing more is added, whatever launches or frames
    // follow.
    bool failed = false;
    bool started = false;
    std::string mode;
    double dt = 0.0;
    // Raised in point() before the frame is written, so the first frame is 1 and 0 means none yet.
    std::uint64_t frame = 0;
    bool in_frame = false;  // between the frame's point and its check
    int in_command = 0;
    std::uint64_t command_first_frame = 0;
    std::vector<RouterEvent> events;  // taken since the last point
    std::vector<std::string> adverts;  // advert answers that came outside a frame, for the next one
    std::optional<std::string> last_input;
    std::optional<DeviceFacts> last_device;
    std::size_t log_mark = 0;
    std::size_t held = 0;  // bytes written since the last whole frame, which a reader holds at once
    // The save as of the last check, or of the first launch before any check; check() writes the
    // differences from it.
    std::vector<std::pair<std::string, StoredValue>> keys;
    FrameProbe probe;

    ~State() override {
        if (out) std::fclose(out);
    }

    bool writing() const { return alive && out && !failed; }

    // One entry, on as many lines as it needs. A frame that would hold more than a reader takes
    // ends the record there: the file then reads as cut short inside that frame.
    void line(const std::string& text) {
        if (!writing()) return;
        // Counted before the write and reset by check(), so what is written between two frames
        // counts towards the later one.
        held += text.size();
        if (held > kMaxRecordBlock) {
            failed = true;
            session->log().error(fmt::format("the record stopped: frame {} writes more than {} MB", frame,
                                             kMaxRecordBlock / (1024 * 1024)));
            return;
        }
        std::string lines = record_file_lines(text);
        if (std::fwrite(lines.data(), 1, lines.size(), out) != lines.size()) broken();
    }
    void flush() {
        if (writing() && std::fflush(out) != 0) broken();
    }
    // Reads errno, so it must be called straight after the write or flush that failed.
    void broken() {
        failed = true;
        session->log().error(fmt::format("the record stopped: {}", std::strerror(errno)));
    }

    void launched(Engine& e) {
        if (!alive) return;
        if (!started) {
            // Set before the write is tried: if the start cannot be written, a relaunch does not
            // try again in the middle of the file.
            started = true;
            RecordStart s;
            s.game_version = std::string(kGameVersion);
            s.build = std::string(record_build());
            s.mode = mode;
            s.dt = dt;
            const SessionConfig& c = session->config();
            s.seed = c.seed;
            s.memory_mb = c.memory_mb;
            s.offline = c.offline;
            s.clock = session->clock().now();
            s.scene = c.first_scene;
            s.variant = c.variant;
            s.store = e.store().entries();
            std::string lines = record_start_lines(s);
            if (lines.size() > kMaxRecordBlock) {
                failed = true;
                session->log().error(fmt::format("the record stopped: the save is larger than a record holds ({} MB)",
                                                 kMaxRecordBlock / (1024 * 1024)));
            } else if (std::fwrite(lines.data(), 1, lines.size(), out) != lines.size()) {
                broken();
            }
            flush();
            // Later launches compare with the keys before them: what changed across a relaunch counts.
            keys = e.store().entries();
        }
        e.provide<InputTap>(this);
        std::shared_ptr<State> self = shared_from_this();
        e.set_pause_observer([self](bool paused) {
            // A script's pause runs again with its command.
            if (self->in_command == 0) self->line(paused ? "pause" : "resume");
        });
        session->ads().set_answer_observer([self](const AdAnswer& a) { self->advert(a); });
        e.add_frame_hook(FramePhase::AfterEvents, [self] { self->point(); });
        e.add_frame_hook(FramePhase::Render, [self] { self->check(); });
    }

    // What the frame took from outside.
    void point() {
        if (!writing()) return;
        ++frame;
        in_frame = true;
        Engine& e = session->engine();
        line(fmt::format("frame {} {}", frame, record_double(e.time().unscaled_delta_exact)));
        for (const RouterEvent& ev : events) line(record_event_line(ev));
        events.clear();
        for (const std::string& a : adverts) line(a);
        adverts.clear();
        std::string in = record_input_line(e.input());
        // The first frame has no last input to match, so it writes its own; later frames write on
        // a change. If frames 1 to 3 hold the same input and frame 4 another, the line appears in
        // frames 1 and 4. The device facts below work the same way.
        if (in != last_input) line(in);
        last_input = in;
        DeviceFacts d = device_facts(e.device());
        if (d != last_device) line(record_device_line(d));
        last_device = d;
        // Lines logged from here to check() belong to this frame; those logged between a check and
        // the next point are not recorded.
        log_mark = session->log().lines().size();
    }

    // What the frame left behind.
    void check() {
        // A render with no point() before it has no frame line to belong to, so it writes nothing.
        if (!writing() || !in_frame) return;
        in_frame = false;
        Engine& e = session->engine();
        const auto& lines = session->log().lines();
        for (std::size_t i = log_mark; i < lines.size(); ++i) line(record_log_line(lines[i]));
        auto now = e.store().entries();
        for (const KeyChange& c : key_changes(keys, now)) line(record_key_line(c));
        // Becomes the base for the next comparison, so a key changed after this check, even across
        // a relaunch, is written with the next frame.
        keys = std::move(now);
        line(record_check_line(frame, probe.check(e, frame)));
        held = 0;
        flush();
    }

    // The network's answers reach the game after the frame's point, so they are written as they come.
    void advert(const AdAnswer& a) {
        if (!alive) return;
        // Outside a frame there is no frame line to write the answer under, so it waits for the
        // next point().
        if (in_frame) line(record_advert_line(a));
        else adverts.push_back(record_advert_line(a));
    }

    void event(RouterEvent e) {
        if (alive) events.push_back(std::move(e));
    }
    void pointer_down(std::int64_t p, glm::vec2 at) override { event({RouterEvent::Kind::Down, p, at, 0.0f, {}}); }
    void pointer_move(std::int64_t p, glm::vec2 at) override { event({RouterEvent::Kind::Move, p, at, 0.0f, {}}); }
    void pointer_up(std::int64_t p, glm::vec2 at, bool cancelled) override {
        event({cancelled ? RouterEvent::Kind::Cancel : RouterEvent::Kind::Up, p, at, 0.0f, {}});
    }
    void pointer_hover(glm::vec2 at) override { event({RouterEvent::Kind::Hover, 0, at, 0.0f, {}}); }
    void wheel(float n) override { event({RouterEvent::Kind::Wheel, 0, {}, n, {}}); }
    void key(std::string_view name) override { event({RouterEvent::Kind::Key, 0, {}, 0.0f, std::string(name)}); }
    void text_input(std::string_view t) override { event({RouterEvent::Kind::Text, 0, {}, 0.0f, std::string(t)}); }
    void end_edit() override { event({RouterEvent::Kind::EndEdit, 0, {}, 0.0f, {}}); }
};

// Both checks on the session come before the file is opened, because "wb" empties a file that
// already exists: a refused session leaves an older record as it was. The launch hook shares the
// state, so it has to be set before the first launch for the start to be written.
SessionRecorder::SessionRecorder(GameSession& session, const std::filesystem::path& file, std::string mode, double dt)
    : state_(std::make_shared<State>()), session_(session) {
    if (!dynamic_cast<FakeClock*>(&session.clock()))
        throw std::runtime_error("a session on the real clock cannot be recorded; give it a fake clock");
    if (session.running()) throw std::runtime_error("a record starts before the session launches");
    state_->session = &session;
    state_->mode = std::move(mode);
    state_->dt = dt;
    state_->out = std::fopen(file.c_str(), "wb");
    if (!state_->out)
        throw std::runtime_error(fmt::format("cannot write the record {}: {}", file.string(), std::strerror(errno)));
    std::shared_ptr<State> s = state_;
    session.set_record_hook([s](Engine& e) { s->launched(e); });
}

SessionRecorder::~SessionRecorder() {
    // Flushed while alive is still true, since writing() is false afterwards and the flush would
    // be skipped.
    state_->flush();
    state_->alive = false;
    session_.set_record_hook({});
    if (session_.running()) {
        // The tap is a plain pointer to the state, not a share in it, so it has to be withdrawn
        // before the state can go. The frame hooks stay behind, but they hold a share.
        session_.engine().provide<InputTap>(nullptr);
        session_.engine().set_pause_observer({});
        session_.ads().set_answer_observer({});
    }
    std::fclose(state_->out);
    // Left null so that the state's own destructor, which may run much later, does not close the
    // file again.
    state_->out = nullptr;
}

void SessionRecorder::command_starts() {
    ++state_->in_command;
    state_->command_first_frame = state_->frame;
}

void SessionRecorder::command_done(int script_line, const std::string& text) {
    if (state_->in_command > 0) --state_->in_command;
    bool ran_frames = state_->frame != state_->command_first_frame;
    state_->line(fmt::format("{}qa {} {}", ran_frames ? "note " : "", script_line, record_quote(text)));
    state_->flush();
}

std::uint64_t SessionRecorder::frames() const { return state_->frame; }

std::unique_ptr<SessionRecorder> record_if_asked(GameSession& session, const Options& options, std::string mode,
                                                 bool& failed) {
    // Null comes back both when no record was asked for and when making one failed; this flag
    // tells the two apart.
    failed = false;
    if (options.record.empty()) return nullptr;
    try {
        return std::make_unique<SessionRecorder>(session, options.record, std::move(mode), options.dt);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckgame: %s\n", e.what());
        failed = true;
        return nullptr;
    }
}

}  // namespace tg
