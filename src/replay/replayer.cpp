/*
 * Plays a record into a fresh session and stops at the first frame that turns out differently.
 * replay_from_options() checks and opens the record, builds a session from its start and hands
 * both to a Replayer. For each frame, play() runs what came before it, sets it as current and
 * calls the front; the engine's hooks then feed the recorded input in point() and compare the
 * outcome in check(). The first difference is kept as text in the shared state, which play() reads
 * after the frame. The record and the session must outlive the Replayer.
 */
#include "replay/replayer.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>

#include <fmt/format.h>

#include "platform/input_router.h"
#include "platform/ui.h"
#include "qa/qa_parser.h"
#include "qa/qa_setup.h"
#include "replay/record_probe.h"
#include "replay/record_reader.h"
#include "session/console_session.h"
#include "session/session_config.h"

namespace tg {

// Takes from the start what the session needs before it launches; the folders are the caller's.
// The saved keys are not set here but in launched(), once there is a store to write them to, and
// the frame time goes to the script context in Replayer::start().
SessionConfig replay_config(const RecordStart& s, const std::filesystem::path& assets,
                            const std::filesystem::path& data_dir) {
    SessionConfig c;
    c.data_dir = data_dir;
    c.assets_dir = assets;
    c.memory_mb = s.memory_mb;
    c.offline = s.offline;
    c.clock_start = s.clock;
    c.seed = s.seed;
    c.first_scene = s.scene;
    c.variant = s.variant;
    return c;
}

namespace {

// Puts the type before the value, so that an int 1 and a string "1" can be told apart in a
// message.
std::string stored_text(const std::optional<StoredValue>& v) {
    if (!v) return "absent";
    if (auto* i = std::get_if<std::int32_t>(&*v)) return "int " + std::to_string(*i);
    if (auto* f = std::get_if<float>(&*v)) return "float " + record_float(*f);
    return "string " + record_quote(std::get<std::string>(*v));
}

std::string place_text(const std::optional<glm::vec3>& p) {
    if (!p) return "none";
    return fmt::format("{} {} {}", record_float(p->x), record_float(p->y), record_float(p->z));
}

std::string traffic_text(const std::optional<TrafficDigest>& t) {
    if (!t) return "none";
    // The digest is padded to 16 hex digits, so 255 reads 00000000000000ff and two digests line
    // up.
    return fmt::format("{} cars, digest {:016x}", t->cars, t->digest);
}

// An advert line without its leading word.
std::string advert_text(const std::string& line) { return line.substr(line.find(' ') + 1); }
// Goes through the record's own line format, so that a recorded answer and one heard in the
// replay, kept as such a line, compare as equal text.
std::string advert_text(const AdAnswer& a) { return advert_text(record_advert_line(a)); }

std::string log_text(const LogLine& l) {
    // The level counts only as error or not: two lines of other levels with the same text read
    // alike.
    return std::string(l.level == LogLevel::Error ? "error " : "") + record_quote(l.text);
}

// A value of a divergence message, cut to its first characters when long (never inside one).
std::string shown(const std::string& value) {
    if (value.size() <= kDivergenceValueChars) return value;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to where that
    // character begins. If a two-byte character has its second byte exactly at the limit, the cut
    // falls one byte earlier and the whole character is left out.
    std::size_t at = kDivergenceValueChars;
    while (at > 0 && (static_cast<unsigned char>(value[at]) & 0xC0) == 0x80) --at;
    return value.substr(0, at) + fmt::format("... ({} bytes in all)", value.size());
}

// A script command of the record, read as the script read it; none for one the replay leaves out.
std::optional<QaStep> record_step(const BetweenFrames& b, const QaCommands& commands, const std::string& file) {
    QaScript one;
    try {
        one = parse_qa_script(b.text, commands);
    } catch (const std::exception& e) {
        // Names the line in the record, not in the script, since the record is the file that has
        // to be looked at.
        throw RecordError(fmt::format("{}:{}: the script command does not read: {}", file, b.record_line, e.what()));
    }
    // A dump writes a file of the tester's; the replay leaves it alone.
    if (one.steps.size() != 1 || one.steps[0].command == "dump") return std::nullopt;
    // The parser saw this one command alone, so the line it gives is replaced by the command's
    // place in the script it came from.
    one.steps[0].line = b.script_line;
    return std::move(one.steps[0]);
}

}  // namespace

// Reads the record to its end without playing it. Script commands are parsed and dropped, so one
// that does not read throws here, as a broken line does in next(). The frames are used up
// afterwards, and playing them takes a new reader.
RecordSummary check_record(RecordFrames& frames) {
    QaCommands commands = qa_game_commands();
    auto check = [&](const std::vector<BetweenFrames>& between) {
        for (const BetweenFrames& b : between)
            if (b.kind == BetweenFrames::Kind::Qa) record_step(b, commands, frames.name());
    };
    while (std::optional<RecordedFrame> f = frames.next()) check(f->before);
    check(frames.after());
    // Both values are asked for after next() gave none, which is when truncated() has its answer.
    return {frames.frames_read(), frames.truncated()};
}

// Held by shared pointer because the engine's hooks and the advert observer capture it and may be
// called after the Replayer is gone; they look at alive before they act.
struct Replayer::State : std::enable_shared_from_this<Replayer::State> {
    RecordFrames* frames = nullptr;
    const RecordStart* start = nullptr;
    int format = kRecordVersion;
    GameSession* session = nullptr;
    bool alive = true;
    bool seeded = false;
    // Points into a local of play() and is null between frames, which is how point() and check()
    // know there is nothing to feed or compare.
    const RecordedFrame* current = nullptr;  // the frame being played
    // Tells play() that the frame was rendered and compared, and keeps a second render within the
    // same frame from being compared again.
    bool checked = false;
    std::unique_ptr<InputRouter> router;
    std::size_t log_mark = 0;
    std::vector<std::string> adverts;  // the advert answers heard since the last check
    std::map<std::string, StoredValue> expected;  // the saved keys as the record has them
    FrameProbe probe;
    // Holds the first difference only; later ones are mostly its consequences, and the loops in
    // check() stop once it is set.
    std::optional<std::string> divergence;
    QaCommands commands = qa_game_commands();
    std::unique_ptr<QaContext> qa;
    // Has no stream buffer, so whatever is written to it goes nowhere.
    std::ostream quiet{nullptr};

    void launched(Engine& e) {
        if (!alive) return;
        // Done at the first launch only: a relaunch within the record has to find the save that
        // the replayed session has built up by then.
        if (!seeded) {
            // The save the session started from, whatever the folder held.
            seeded = true;
            for (auto& [key, value] : e.store().entries()) e.store().delete_key(key);
            for (auto& [key, value] : start->store) {
                // Each value goes back under its own type, because check() compares type and value
                // together.
                if (auto* i = std::get_if<std::int32_t>(&value)) e.store().set_int(key, *i);
                else if (auto* f = std::get_if<float>(&value)) e.store().set_float(key, *f);
                else e.store().set_string(key, std::get<std::string>(value));
            }
            e.store().flush();
        }
        session->ads().set_answer_observer([self = shared_from_this()](const AdAnswer& a) {
            if (self->alive) self->adverts.push_back(record_advert_line(a));
        });
        // Each launch makes its own router and its own hooks. The hooks compare their pointer with
        // the current router before using it, so they act only while the router they were made
        // with is the one in use.
        router = std::make_unique<InputRouter>(e);
        InputRouter* r = router.get();
        std::shared_ptr<State> self = shared_from_this();
        e.add_frame_hook(FramePhase::AfterEvents, [self, r] {
            if (self->alive && r == self->router.get()) self->point(*r);
        });
        e.add_frame_hook(FramePhase::Render, [self, r] {
            if (self->alive && r == self->router.get()) self->check();
        });
    }

    // The frame gets what it got when it was recorded.
    void point(InputRouter& r) {
        if (!current) return;
        Engine& e = session->engine();
        // The router's frame is begun before the events go in, and they go in the order in which
        // they were recorded.
        r.begin_frame();
        for (const RouterEvent& ev : current->events) {
            switch (ev.kind) {
                case RouterEvent::Kind::Down: r.pointer_down(ev.pointer, ev.at); break;
                case RouterEvent::Kind::Move: r.pointer_move(ev.pointer, ev.at); break;
                case RouterEvent::Kind::Up: r.pointer_up(ev.pointer, ev.at); break;
                case RouterEvent::Kind::Cancel: r.pointer_up(ev.pointer, ev.at, true); break;
                case RouterEvent::Kind::Hover: r.pointer_hover(ev.at); break;
                case RouterEvent::Kind::Wheel: r.wheel(ev.notches); break;
                case RouterEvent::Kind::Key: r.key(ev.text); break;
                case RouterEvent::Kind::Text: r.text_input(ev.text); break;
                case RouterEvent::Kind::EndEdit: r.end_edit(); break;
            }
        }
        // Set after the events, so that the recorded input state is what stands, whatever the
        // router calls above left there.
        e.input() = current->input;
        apply_device_facts(current->device, e.device());
        // Taken at the same point as in the recorder, after the input is in, so both sides count a
        // frame's log lines from the same place.
        log_mark = session->log().lines().size();
    }

    void differs(const std::string& field, const std::string& recorded, const std::string& replayed) {
        // Keeps the earliest difference, so the order of the comparisons in check() decides which
        // one is reported when a frame has several.
        if (divergence) return;
        divergence = fmt::format("frame {} (record line {}): {}: recorded {}, replayed {}", current->number,
                                 current->record_line, shown(field), shown(recorded), shown(replayed));
    }

    void check() {
        if (!current || checked) return;
        checked = true;
        Engine& e = session->engine();
        // The comparisons that follow are exact, with no tolerance: a replay is meant to reach the
        // same values, not near ones.
        const FrameCheck& want = current->check;
        FrameCheck got = probe.check(e, current->number);
        if (got.scene != want.scene) differs("scene", record_quote(want.scene), record_quote(got.scene));
        if (got.clock != want.clock)
            differs("clock", format_round_trip({want.clock, 0}), format_round_trip({got.clock, 0}));
        if (got.truck != want.truck) differs("truck", place_text(want.truck), place_text(got.truck));
        if (got.camera != want.camera) differs("camera", place_text(want.camera), place_text(got.camera));
        // Compared only when the record has traffic for this frame. Truck and camera differ from
        // this: there, a place on one side and none on the other is a difference either way.
        if (want.traffic && got.traffic != want.traffic)
            differs("traffic", traffic_text(want.traffic), traffic_text(got.traffic));
        // Format 1 did not write the network's answers.
        if (format >= 2) {
            // Runs to the longer of the two lists, so a missing answer and an extra one both show.
            // With one recorded and two heard, the second pass compares "no answer" with the extra
            // one and reports advert 2.
            std::size_t n = std::max(adverts.size(), current->adverts.size());
            for (std::size_t i = 0; i < n && !divergence; ++i) {
                std::string want_answer = i < current->adverts.size() ? advert_text(current->adverts[i]) : "no answer";
                std::string got_answer = i < adverts.size() ? advert_text(adverts[i]) : "no answer";
                if (want_answer != got_answer) differs(fmt::format("advert {} of the frame", i + 1), want_answer, got_answer);
            }
        }
        // Emptied here and not in point(), so that answers arriving between frames count for the
        // next frame, where the recorder writes them too.
        adverts.clear();
        // The record holds only the keys that changed, so the whole expected save is carried from
        // frame to frame and brought up to date before it is compared.
        for (const KeyChange& c : current->keys) {
            if (c.value) expected[c.key] = *c.value;
            else expected.erase(c.key);
        }
        auto keys = e.store().entries();
        // Walks both lists side by side, which needs entries() to come in the map's key order.
        // With a and c expected and a, b and c in the store, the second step finds b before c and
        // reports b as recorded absent. The first two branches move neither position; the loop
        // ends there because differs() has set the divergence.
        auto it = expected.begin();
        for (std::size_t i = 0; (it != expected.end() || i < keys.size()) && !divergence;) {
            if (i == keys.size() || (it != expected.end() && it->first < keys[i].first)) {
                differs(fmt::format("saved key {}", record_quote(it->first)), stored_text(it->second), "absent");
            } else if (it == expected.end() || keys[i].first < it->first) {
                differs(fmt::format("saved key {}", record_quote(keys[i].first)), "absent", stored_text(keys[i].second));
            } else {
                if (it->second != keys[i].second)
                    differs(fmt::format("saved key {}", record_quote(it->first)), stored_text(it->second),
                            stored_text(keys[i].second));
                ++it;
                ++i;
            }
        }
        const auto& lines = session->log().lines();
        // The smaller of the two is subtracted so that the unsigned result cannot wrap. With the
        // mark at 40 and 43 lines there are 3 to compare, at 40 to 42; a log shorter than the mark
        // gives 0.
        std::size_t n = lines.size() - std::min(log_mark, lines.size());
        for (std::size_t i = 0; i < std::max(n, current->log.size()) && !divergence; ++i) {
            std::string want_line = i < current->log.size() ? log_text(current->log[i]) : "no line";
            std::string got_line = i < n ? log_text(lines[log_mark + i]) : "no line";
            if (want_line != got_line) differs(fmt::format("log line {} of the frame", i + 1), want_line, got_line);
        }
    }

    void between(const BetweenFrames& b) {
        Engine& e = session->engine();
        switch (b.kind) {
            case BetweenFrames::Kind::Pause: e.application_pause(true); return;
            case BetweenFrames::Kind::Resume: e.application_pause(false); return;
            case BetweenFrames::Kind::Qa: break;
        }
        // Parsed outside the try below, so a command that does not read still ends the replay with
        // a RecordError. That matters for a pipe, which is not checked before it plays.
        std::optional<QaStep> found = record_step(b, commands, frames->name());
        if (!found) return;
        QaStep& step = *found;
        qa->set_line(step.line);
        // A command that failed when it was recorded fails the same way now; what counts is what it did.
        try {
            // Once the script has quit, only steps marked to run after a quit are still carried
            // out.
            if (!qa->has_quit() || step.after_quit) step.action(*qa);
        } catch (const std::exception&) {
        }
    }
};

Replayer::Replayer(RecordFrames& frames, GameSession& session) { start(frames, session); }

// The frames made here refer to the record without copying it, so it has to stay in place as long
// as the Replayer.
Replayer::Replayer(const Recording& record, GameSession& session)
    : owned_(std::make_unique<RecordingFrames>(record)) {
    start(*owned_, session);
}

void Replayer::start(RecordFrames& frames, GameSession& session) {
    state_ = std::make_shared<State>();
    State& s = *state_;
    s.frames = &frames;
    s.start = &frames.start();
    s.format = frames.format();
    s.session = &session;
    // Starts from the save the record began with; the key changes of each frame are then applied
    // on top.
    for (auto& [key, value] : s.start->store) s.expected[key] = value;
    s.qa = std::make_unique<QaContext>(session, s.start->dt, s.quiet);
    s.qa->hold_frames(true);
    std::shared_ptr<State> keep = state_;
    // Set before play() launches the session, since launched() is what puts in the save and the
    // hooks.
    session.set_record_hook([keep](Engine& e) { keep->launched(e); });
}

Replayer::~Replayer() {
    // Comes first, so that hooks left on a running engine do nothing from here on. They may keep
    // the state for longer, which is why the script context is dropped now and not with it.
    state_->alive = false;
    state_->qa.reset();
    if (state_->session->running()) state_->session->ads().set_answer_observer({});
    state_->session->set_record_hook({});
}

ReplayOutcome Replayer::play(std::optional<std::uint64_t> limit, const ReplayFront& front) {
    State& s = *state_;
    ReplayOutcome out;
    front.launch();
    for (;;) {
        // Tested before next(), so the frame after the limit is not read and the commands before
        // it do not run. A limit of 0 still launches the session but plays nothing.
        if (limit && out.frames >= *limit) return out;
        std::optional<RecordedFrame> f = s.frames->next();
        if (!f) break;
        // Runs while current is null, so a frame that ran during these commands would be neither
        // fed nor compared.
        for (const BetweenFrames& b : f->before) s.between(b);
        s.current = &*f;
        s.checked = false;
        bool open = front.frame(f->dt);
        ++out.frames;
        // The front returned but the render hook never reached check(), so the frame cannot count
        // as matched.
        if (!s.checked && !s.divergence) {
            s.divergence = fmt::format("frame {} (record line {}): the frame was not played{}", f->number, f->record_line,
                                       s.session->device().quit_requested ? " (the game had quit)" : "");
        }
        // Cleared before f goes out of scope, as current points into it.
        s.current = nullptr;
        // Looked at before the window's state, so a difference in the very frame that closed the
        // window is still reported.
        if (s.divergence) {
            out.divergence = s.divergence;
            return out;
        }
        if (!open) {
            // Finding out whether anything was left takes one more frame from the reader. Closed
            // after frame 4 of 10, this reads frame 5 and gives true; closed after frame 10, it
            // gives false.
            out.window_closed = s.frames->next().has_value();
            return out;
        }
    }
    // What followed the last whole frame is still carried out, but no check comes after it.
    for (const BetweenFrames& b : s.frames->after()) s.between(b);
    return out;
}

ReplayFront headless_front(GameSession& session) {
    GameSession* s = &session;
    // The frame call always returns true, so a headless replay ends by the record, the limit or a
    // divergence.
    return {[s] { s->launch(); }, [s](double dt) {
                s->tick(dt);
                return true;
            },
            nullptr};
}

namespace {

// A folder of its own for a replay's save, gone when the replay ends.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "truckgame-replay-XXXXXX").string();
        // mkdtemp writes the folder's real name over the X's in the string itself. On failure path
        // stays empty, which the destructor and the caller both test.
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchDir() {
        // With an error code, a folder that cannot be removed does not throw out of the
        // destructor.
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// Said before frame 1: another build may round the physics otherwise and replay to another frame.
void warn_of_another_build(const RecordFrames& frames) {
    const RecordStart& s = frames.start();
    std::string here = fmt::format("game {} ({})", kGameVersion, record_build());
    if (s.build.empty()) {
        std::fprintf(stderr,
                     "truckgame: the record was written by an unknown build (a record of format %d names none); "
                     "this is %s, and another build may replay it to another frame\n",
                     frames.format(), here.c_str());
    } else if (s.build != record_build() || s.game_version != kGameVersion) {
        std::fprintf(stderr,
                     "truckgame: the record was written by another build: game %s (%s); this is %s, and another "
                     "build may replay it to another frame\n",
                     s.game_version.c_str(), s.build.c_str(), here.c_str());
    }
}

}  // namespace

// Runs a whole replay from the command line and returns its exit code. Errors go to standard error
// and the result to standard output. The window is optional: without a maker, or when it gives no
// front, the replay runs headless.
int replay_from_options(const Options& options, const ReplayFrontMaker& window) {
    std::unique_ptr<RecordReader> reader;
    std::optional<RecordSummary> checked;
    try {
        // A file is read through once first, so that a broken line anywhere stops the replay before
        // frame 1; a pipe or a device can be read once only, and is checked as it plays.
        std::error_code ec;
        if (std::filesystem::is_regular_file(options.replay, ec)) checked = check_record(*open_record(options.replay));
        // Opened again because the check used up its own reader. A path that is not a regular
        // file, or does not exist, skips the check and is first opened here, where a failure is
        // reported the same way.
        reader = open_record(options.replay);
    } catch (const RecordError& e) {
        std::fprintf(stderr, "truckgame: %s\n", e.what());
        return kReplayBadRecord;
    }
    warn_of_another_build(*reader);
    const RecordStart& start = reader->start();
    // Declared before the session, so it is destroyed after it and the folder is removed once the
    // session is gone.
    ScratchDir scratch;
    std::filesystem::path data = options.data_dir;
    if (data.empty()) {
        if (scratch.path.empty()) {
            std::fprintf(stderr, "truckgame: cannot make a folder for the replay's save\n");
            return kReplayDiverged;
        }
        data = scratch.path;
    } else if (std::filesystem::exists(data / "save.db")) {
        // Refused because launched() deletes every key of the store it starts with, which would
        // empty the save found here.
        std::fprintf(stderr, "truckgame: %s already holds a save; a replay writes its own, give an empty folder\n",
                     data.string().c_str());
        return kReplayBadRecord;
    }
    std::unique_ptr<GameSession> session = open_console_session(replay_config(start, assets_dir(), data));
    if (!session) return kReplayDiverged;
    echo_log(*session, LogEcho::OnlyErrors);
    ReplayOutcome outcome;
    try {
        Replayer replayer(*reader, *session);
        std::optional<ReplayFront> front;
        if (window) front = window(*session);
        if (!front) front = headless_front(*session);
        std::optional<std::uint64_t> limit;
        if (options.frames) limit = static_cast<std::uint64_t>(*options.frames);
        outcome = replayer.play(limit, *front);
        session->shutdown();
    } catch (const RecordError& e) {
        // Reached by a pipe checked as it plays, or by a file that changed after its check. This
        // handler has to stand before the next one, which catches a base class of RecordError and
        // returns the other code.
        std::fprintf(stderr, "truckgame: %s\n", e.what());
        return kReplayBadRecord;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckgame: %s\n", e.what());
        return kReplayDiverged;
    }
    std::string name = options.replay.string();
    if (outcome.divergence) {
        std::fprintf(stderr, "truckgame: the replay of %s diverged at %s\n", name.c_str(), outcome.divergence->c_str());
        return kReplayDiverged;
    }
    // A file that grew since it was checked (a game still writing it) counts what the replay read.
    bool whole = checked || reader->ended();
    // The larger count wins. Stopped by a limit at 100 of 500 checked frames, the total stays 500;
    // if the file has grown and the replay read 520, it is 520.
    std::uint64_t total = std::max(checked ? checked->frames : 0, reader->frames_read());
    // The reader's own answer is the later one but holds only once it has met the end; before
    // that, the first check's answer is used.
    bool truncated = reader->ended() ? reader->truncated() : checked && checked->truncated;
    if (whole)
        std::printf("replayed %llu of %llu frames of %s: every frame matched\n",
                    static_cast<unsigned long long>(outcome.frames), static_cast<unsigned long long>(total), name.c_str());
    else
        std::printf("replayed %llu frames of %s, read as they played: every frame matched\n",
                    static_cast<unsigned long long>(outcome.frames), name.c_str());
    // The cut frame comes right after the last whole one: with 41 whole frames the message names
    // frame 42.
    if (whole && truncated)
        std::printf("the record was cut short inside frame %llu; it was played up to its last whole frame\n",
                    static_cast<unsigned long long>(total + 1));
    if (outcome.window_closed) std::printf("the window was closed before the record's end\n");
    return kReplayMatched;
}

}  // namespace tg
