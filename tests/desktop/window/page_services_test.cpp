// The window hands links, shared texts and tilt to the page services it was given (a web page
// gives the browser's), and shows the notices they ask for.
#include <gtest/gtest.h>

#include "app/windowed_game.h"
#include "desktop/frame_capture.h"
#include "desktop/page_services.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "session/session_config.h"
#include "support/temp_dir.h"

namespace {

// Records what the window asks; answers a share one frame later, as a browser's share sheet does.
struct RecordingServices : tg::PageServices {
    std::vector<std::string> urls, shares, log_lines;
    // Texts shared but not yet answered: share() only queues here, and the next poll() logs each
    // one and raises its notice.
    std::vector<std::string> pending;
    // Empty stands for a device without a tilt sensor; a test sets or resets it between frames to
    // make the sensor come and go.
    std::optional<glm::vec3> gravity;
    bool closed = false;

    void open_url(const std::string& url) override { urls.push_back(url); }
    void share(const std::string& text, tg::Log&, const Notice&) override {
        shares.push_back(text);
        pending.push_back(text);
    }
    void poll(tg::Log& log, const Notice& notice) override {
        for (const std::string& t : pending) {
            log.info("answered " + t);
            notice("Link copied - paste it to share");
        }
        // Without this every later poll would answer the same texts again.
        pending.clear();
    }
    std::optional<glm::vec3> tilt() override { return gravity; }
    void close() override { closed = true; }
};

// Members are destroyed in reverse order, so the game goes before the session it was built on, and
// the data directory goes last. Keep `game` declared after `session`.
struct ServicedWindow {
    tgtest::TempDir data;
    // Shared with the window, so a test can still read the recordings after the game is destroyed.
    std::shared_ptr<RecordingServices> services = std::make_shared<RecordingServices>();
    std::unique_ptr<tg::GameSession> session;
    std::unique_ptr<tg::WindowedGame> game;

    ServicedWindow() {
        tg::Options o;
        o.scene = "UiGallery";
        o.data_dir = data.path();
        o.frames = 1;  // render unthrottled
        tg::SessionConfig config = tg::session_config_from(o);
        session = std::make_unique<tg::GameSession>(config);
        tg::WindowOptions w = tg::window_options(o, config);
        // Must be set before the game is built from these options.
        w.page_services = services;
        game = std::make_unique<tg::WindowedGame>(*session, w);
        game->launch();
        frame();
    }
    void frame() { game->frame(1.0 / 60.0); }
    tg::Picture capture() {
        tgtest::TempDir dir;
        if (!game->window().frame(1.0 / 60.0, dir / "frame.png")) throw std::runtime_error("no capture");
        return tg::read_png(dir / "frame.png");
    }
};

// Counts colour channels, not pixels: one pixel going from black to white adds 3. A channel must
// differ by more than 8 to count.
int differing(const tg::Picture& a, const tg::Picture& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) n += std::abs(int(a.rgb[i]) - int(b.rgb[i])) > 8;
    return n;
}

TEST(PageServices, LinksAndSharedTextsGoToTheGivenServicesAndTheirNoticesShow) {
    ServicedWindow w;
    tg::Engine& e = w.game->engine();
    // Taken before anything is shared, so it is the picture without a notice.
    tg::Picture plain = w.capture();
    e.device().open_url("https://citycargotruck.example/more");
    e.device().share_text("Deliver on time");
    w.frame();
    EXPECT_EQ(w.services->urls, std::vector<std::string>{"https://citycargotruck.example/more"});
    EXPECT_EQ(w.services->shares, std::vector<std::string>{"Deliver on time"});
    // Each is handed over once, not again every frame.
    w.frame();
    EXPECT_EQ(w.services->urls.size(), 1u);
    EXPECT_EQ(w.services->shares.size(), 1u);
    // The threshold is 9216 channel values, which 3072 pixels reach if all three of their channels
    // change.
    EXPECT_GT(differing(plain, w.capture()), 1280 * 720 / 100) << "the answer's notice is drawn";
    // Destroying the game must close the services; `e` refers into the game and must not be used
    // from here on.
    w.game.reset();
    EXPECT_TRUE(w.services->closed);
}

TEST(PageServices, TheirTiltSteersWhereSdlHasNoSensor) {
    ServicedWindow w;
    tg::Engine& e = w.game->engine();
    w.frame();
    EXPECT_FALSE(e.input().tilt_sensor) << "the virtual X server has no accelerometer";
    w.services->gravity = glm::vec3(0.5f, -0.8f, 0.1f);
    w.frame();
    EXPECT_TRUE(e.input().tilt_sensor);
    EXPECT_FALSE(e.input().tilt_from_pad);
    // Compared exactly: the vector has to arrive unscaled, with its axes and signs unchanged.
    EXPECT_EQ(e.input().acceleration, glm::vec3(0.5f, -0.8f, 0.1f));
    // Losing the reading must clear the flag again, not leave the last tilt in force.
    w.services->gravity.reset();
    w.frame();
    EXPECT_FALSE(e.input().tilt_sensor);
}

}  // namespace
