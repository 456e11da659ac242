#include "platform/host/HostWindow.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "gfx/internal/CairoPtr.h"
#include "gfx/internal/ImageNative.h"
#include "internal/GdkClipboardBackend.h"
#include "internal/InputFocus.h"
#include "internal/PopoverFocusReturn.h"
#include "internal/PopoverStacking.h"
#include "internal/ScreenArea.h"
#include "internal/ScreenTiles.h"
#include "internal/StatusBarLook.h"
#include "internal/WebKitWebViewEngine.h"
#include "internal/WebOverlay.h"
#include "internal/WidgetImage.h"
#include "platform/core/Assert.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/host/DisplayTransform.h"
#include "platform/host/GLibRunLoopSource.h"
#include "platform/host/HostDeviceChoice.h"
#include "platform/host/KeyboardInput.h"
#include "platform/host/PointerTouchRouter.h"
#include "platform/system/UserEnvironment.h"
#include "platform/ui/Application.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/DisplayDamage.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/View.h"

namespace platform {
namespace {

const char* idiomId(UserInterfaceIdiom idiom) {
  return idiom == UserInterfaceIdiom::Pad ? "pad" : "phone";
}

// How far one notch of a mouse wheel scrolls, in points.
constexpr double kWheelStep = 48;

// The desktop's usual editing keys; shift (extending the selection) is the caller's.
std::optional<EditingCommand> editingCommand(guint keyval, GdkModifierType state) {
  const bool control = (state & GDK_CONTROL_MASK) != 0;
  if (control && !(state & GDK_ALT_MASK)) {
    switch (gdk_keyval_to_lower(keyval)) {
      case GDK_KEY_a:
        return EditingCommand::SelectAll;
      case GDK_KEY_c:
        return EditingCommand::Copy;
      case GDK_KEY_x:
        return EditingCommand::Cut;
      case GDK_KEY_v:
        return EditingCommand::Paste;
      default:
        break;
    }
  }
  switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return EditingCommand::Left;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return EditingCommand::Right;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return EditingCommand::Up;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return EditingCommand::Down;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      return control ? EditingCommand::DocumentStart : EditingCommand::LineStart;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      return control ? EditingCommand::DocumentEnd : EditingCommand::LineEnd;
    default:
      return std::nullopt;
  }
}

// The menu with an empty Size section, which the device shown fills.
GMenuModel* makeMenu(GMenu* sizes) {
  GMenu* menu = g_menu_new();
  GMenu* idioms = g_menu_new();
  g_menu_append(idioms, "Phone", "host.idiom::phone");
  g_menu_append(idioms, "Pad", "host.idiom::pad");
  g_menu_append_section(menu, "Device", G_MENU_MODEL(idioms));
  g_object_unref(idioms);
  g_menu_append_section(menu, "Size", G_MENU_MODEL(sizes));
  GMenu* turns = g_menu_new();
  g_menu_append(turns, "Rotate Left", "host.rotate-left");
  g_menu_append(turns, "Rotate Right", "host.rotate-right");
  g_menu_append_section(menu, "Rotation", G_MENU_MODEL(turns));
  g_object_unref(turns);
  return G_MENU_MODEL(menu);
}

// The Size section offers the sizes of the device shown only.
void showSizesOf(GMenu* sizes, UserInterfaceIdiom idiom) {
  g_menu_remove_all(sizes);
  for (const auto& option : HostDeviceChoice::sizesOf(idiom)) {
    const std::string action = "host.size::" + std::string(option.id);
    g_menu_append(sizes, std::string(option.label).c_str(), action.c_str());
  }
}

}  // namespace

struct HostWindow::Impl : std::enable_shared_from_this<HostWindow::Impl> {
  Impl(const PlatformProfile& profile, Launch launch)
      : launch(std::move(launch)),
        screen(std::make_shared<Screen>(profile)),
        router(screen),
        keyboard(screen) {}
  ~Impl() {
    if (area && frameTick != 0) gtk_widget_remove_tick_callback(area, frameTick);
    g_time_zone_unref(localZone);
  }

  Launch launch;
  // The run loop's work asks for a frame only when it changed something the screen shows: at
  // rest, periodic work (the device search, timers) composes nothing.
  GLibRunLoopSource runLoopSource{RunLoop::main(), [this] {
                                    if (DisplayDamage::count() != damageShown) requestFrame();
                                  }};
  std::shared_ptr<Screen> screen;
  std::unique_ptr<Compositor> compositor;
  // The compositor's frames as shown: each frame renews only the tiles it damaged, and what
  // GTK's renderer sees unchanged it does not draw again.
  ScreenTiles tiles;
  DisplayTransform display;
  // The display's pixels per point, which the compositor draws at; 0 until followed.
  int pixelScale = 0;
  StatusBarLook statusBar;
  // The status bar as drawn, made again only when its look changes.
  RenderNodePtr statusBarNode;
  PointerTouchRouter router;
  KeyboardInput keyboard;
  std::shared_ptr<void> scene;
  std::shared_ptr<WebOverlay> webOverlay;
  std::unique_ptr<PopoverFocusReturn> menuKeys;
  std::unique_ptr<PopoverStacking> menuStacking;
  std::shared_ptr<GdkClipboardBackend> clipboard;
  bool minimized = false;
  // Whether the user turned to another program (or minimised the window) since it was last
  // active.
  std::unique_ptr<InputFocus> inputFocus;
  // Where the pointer is over the drawing area, while it is.
  std::optional<Point> pointer;

  GtkWidget* window = nullptr;
  GtkWidget* overlay = nullptr;
  GtkWidget* area = nullptr;
  GtkIMContext* inputMethod = nullptr;
  GSimpleActionGroup* actions = nullptr;
  // The title bar's menu; the window holds it.
  GtkPopover* menuPopover = nullptr;
  // The menu's Size section.
  GMenu* sizes = g_menu_new();
  bool closed = false;
  // The pending frame's tick callback; 0 while no frame is asked for or the area has gone.
  guint frameTick = 0;
  // The window may outlive this (a reference GTK still holds): its activation stops calling here.
  gulong activationHandler = 0;
  std::uint64_t frames = 0;
  // The damage count the last frame composed.
  std::uint64_t damageShown = 0;
  // Read once: looking the zone up reads the file system.
  GTimeZone* localZone = g_time_zone_new_local();
  std::string timeOfDay;
  TaskHandle minuteTimer;
  std::function<void()> firstDrawn;

  void build(const std::string& title);
  void installActions();
  void installInput();
  void launchOn(const PlatformProfile& profile);
  // The device or size chosen from the menu: the program starts anew on it, once it can be left.
  void choose(const PlatformProfile& profile);
  bool followScreen();
  // Lays out, composes and shows the next display frame, and the frames after it while
  // anything keeps changing. Asked for by everything that may change the screen: the run
  // loop's work when it damaged the display, input, web views, the device and the clock;
  // nothing is drawn otherwise.
  void requestFrame();
  // Whether anything changed.
  bool nextFrame();
  void tickClock();
  // Whether keys typed now reach the device area.
  bool hasKeyboard() const {
    return area && gtk_widget_has_focus(area) && gtk_window_is_active(GTK_WINDOW(window));
  }
  void snapshot(GtkSnapshot* snapshot);
  void trackMinimizing();

  static void onDragBegin(GtkGestureDrag*, double x, double y, gpointer data);
  static void onDragUpdate(GtkGestureDrag* gesture, double dx, double dy, gpointer data);
  static void onDragEnd(GtkGestureDrag* gesture, double dx, double dy, gpointer data);
  static void onDragCancel(GtkGesture*, GdkEventSequence*, gpointer data);
  static void onCommit(GtkIMContext*, const char* text, gpointer data);
  static gboolean onKeyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType,
                               gpointer data);
  static gboolean onScroll(GtkEventControllerScroll* controller, double dx, double dy,
                           gpointer data);
  // The wheel turned over a point of the device area; answers whether anything scrolled.
  bool wheel(GtkEventControllerScroll* controller, Point at, double dx, double dy);

  Point toScreen(double x, double y) const {
    return display.toScreen({static_cast<float>(x), static_cast<float>(y)});
  }
  // What the menu's device and size choices give from the device as the user holds it.
  HostDeviceChoice choice() const {
    return {screen->profile(), Application::shared()->deviceOrientation()};
  }
  void setActionState(const char* name, const char* value) const {
    GAction* action = g_action_map_lookup_action(G_ACTION_MAP(actions), name);
    g_simple_action_set_state(G_SIMPLE_ACTION(action), g_variant_new_string(value));
  }
};

void HostWindow::Impl::build(const std::string& title) {
  window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());
  // The window fits the device exactly, also after the device changes.
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  g_signal_connect(window, "close-request",
                   G_CALLBACK(+[](GtkWindow* w, gpointer data) -> gboolean {
                     static_cast<Impl*>(data)->closed = true;
                     gtk_widget_set_visible(GTK_WIDGET(w), FALSE);
                     return TRUE;
                   }),
                   this);

  GtkWidget* header = gtk_header_bar_new();
  GtkWidget* menuButton = gtk_menu_button_new();
  gtk_menu_button_set_icon_name(GTK_MENU_BUTTON(menuButton), "open-menu-symbolic");
  GMenuModel* menu = makeMenu(sizes);
  gtk_menu_button_set_menu_model(GTK_MENU_BUTTON(menuButton), menu);
  g_object_unref(menu);
  // The menu button is reached with the mouse only (its keys, Tab among them, are the device
  // area's or a page's): its button is what would take the focus.
  gtk_widget_set_focus_on_click(menuButton, FALSE);
  for (GtkWidget* part = gtk_widget_get_first_child(menuButton); part;
       part = gtk_widget_get_next_sibling(part)) {
    if (!GTK_IS_POPOVER(part)) gtk_widget_set_focusable(part, FALSE);
  }
  menuPopover = gtk_menu_button_get_popover(GTK_MENU_BUTTON(menuButton));
  // The Rotate items are off while the app takes no turn (a screen that stands in portrait only).
  g_signal_connect_swapped(
      menuPopover, "show", G_CALLBACK(+[](gpointer data) {
        auto& impl = *static_cast<Impl*>(data);
        const bool turns = HostDeviceChoice::canRotate(*Application::shared());
        for (const char* name : {"rotate-left", "rotate-right"}) {
          g_simple_action_set_enabled(
              G_SIMPLE_ACTION(g_action_map_lookup_action(G_ACTION_MAP(impl.actions), name)), turns);
        }
      }),
      this);
  gtk_header_bar_pack_end(GTK_HEADER_BAR(header), menuButton);
  gtk_window_set_titlebar(GTK_WINDOW(window), header);

  area = screenAreaNew(
      +[](GtkSnapshot* snapshot, gpointer data) { static_cast<Impl*>(data)->snapshot(snapshot); },
      this);
  gtk_widget_set_focusable(area, TRUE);
  // A display of another scale: the compositor draws at that one.
  g_signal_connect_swapped(
      area, "notify::scale-factor",
      G_CALLBACK(+[](gpointer data) { static_cast<Impl*>(data)->requestFrame(); }), this);
  // The window takes the area with it: its pending frame goes then, and no frame is asked
  // for afterwards.
  g_signal_connect(area, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                     auto& impl = *static_cast<Impl*>(data);
                     if (impl.frameTick != 0)
                       gtk_widget_remove_tick_callback(widget, std::exchange(impl.frameTick, 0));
                     gtk_im_context_set_client_widget(impl.inputMethod, nullptr);
                     impl.area = nullptr;
                   }),
                   this);

  overlay = gtk_overlay_new();
  // Exactly the device's size, also when the title bar makes the window wider.
  gtk_widget_set_halign(overlay, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(overlay, GTK_ALIGN_CENTER);
  gtk_overlay_set_child(GTK_OVERLAY(overlay), area);
  gtk_window_set_child(GTK_WINDOW(window), overlay);
  // Once the menu closes, the keys go back to the area or the page that had them.
  menuKeys = std::make_unique<PopoverFocusReturn>(GTK_WINDOW(window), menuPopover, area);
  // The open menu shows above the window, and goes when the window is put away or brought over it.
  menuStacking = std::make_unique<PopoverStacking>(GTK_WINDOW(window), menuPopover);
  webOverlay = std::make_shared<WebOverlay>(
      GTK_OVERLAY(overlay), [this](const Rect& rect) { return display.toDisplay(rect); },
      WebOverlay::Host{[this] { requestFrame(); },
                       [this] {
                         if (area) gtk_widget_grab_focus(area);
                       },
                       [this](GtkEventControllerScroll* controller, Point at, double dx,
                              double dy) { return wheel(controller, at, dx, dy); }});
  // Web views made from now on show their pages over this window.
  WebViewEngine::setFactory([weak = std::weak_ptr<WebOverlay>(webOverlay)] {
    return WebKitWebViewEngine::create(weak.lock());
  });
  // The desktop's clipboard is the general pasteboard.
  clipboard = GdkClipboardBackend::create(gtk_widget_get_clipboard(window));
  Pasteboard::setGeneralBackend(clipboard);
  installActions();
  installInput();
  trackMinimizing();
}

void HostWindow::Impl::snapshot(GtkSnapshot* snapshot) {
  if (!tiles.complete()) return;
  // Told after this draw: the frame is shown once GTK has painted it.
  if (firstDrawn) RunLoop::main().post(std::exchange(firstDrawn, nullptr));
  tiles.append(snapshot);
  if (!statusBarNode && !statusBar.frame.isEmpty()) {
    const Rect& frame = statusBar.frame;
    const graphene_rect_t bounds =
        GRAPHENE_RECT_INIT(frame.minX(), frame.minY(), frame.width(), frame.height());
    statusBarNode.reset(gsk_cairo_node_new(&bounds));
    cairo_t* cr = gsk_cairo_node_get_draw_context(statusBarNode.get());
    statusBar.paint(cr);
    cairo_destroy(cr);
  }
  if (statusBarNode) gtk_snapshot_append_node(snapshot, statusBarNode.get());
}

void HostWindow::Impl::requestFrame() {
  if (frameTick != 0 || !area) return;
  frameTick = gtk_widget_add_tick_callback(
      area,
      +[](GtkWidget*, GdkFrameClock*, gpointer data) -> gboolean {
        auto& impl = *static_cast<Impl*>(data);
        // Animations and moving web views change something every frame until they end.
        if (impl.nextFrame()) return G_SOURCE_CONTINUE;
        impl.frameTick = 0;
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

bool HostWindow::Impl::nextFrame() {
  ++frames;
  keyboard.showCaretWhereKeysGo(hasKeyboard());
  bool changed = followScreen();
  const Rect damage = compositor->renderFrame();
  tiles.update(*compositor, damage);
  changed = !damage.isEmpty() || changed;
  damageShown = DisplayDamage::count();
  if (auto look = StatusBarLook::current(*Application::shared(), *screen, display, timeOfDay);
      !(look == statusBar)) {
    statusBar = std::move(look);
    statusBarNode.reset();
    changed = true;
  }
  if (changed) gtk_widget_queue_draw(area);
  return webOverlay->refresh() || changed;
}

// The status bar's clock changes once a minute.
void HostWindow::Impl::tickClock() {
  const double now = Clock::current().now();
  timeOfDay = StatusBarLook::timeOfDay(localZone, now);
  requestFrame();
  minuteTimer = RunLoop::main().postAfter(60 - std::fmod(now, 60.0), [this] { tickClock(); });
}

// The way the screen shows follows the interface orientation (the compositor follows its
// bounds). Answers whether it changed.
bool HostWindow::Impl::followScreen() {
  auto now = DisplayTransform::of(*screen);
  const int scale = gtk_widget_get_scale_factor(area);
  if (now == display && scale == pixelScale) return false;
  display = now;
  pixelScale = scale;
  compositor->setScale(static_cast<float>(scale));
  tiles.reset(display, screen->bounds().size);
  statusBarNode.reset();
  const Size size = display.displaySize();
  gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), static_cast<int>(size.width));
  gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), static_cast<int>(size.height));
  gtk_widget_queue_draw(area);
  webOverlay->relayout();
  return true;
}

// A minimised window is an application in the background.
void HostWindow::Impl::trackMinimizing() {
  g_signal_connect(window, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                     g_signal_connect(
                         gtk_native_get_surface(GTK_NATIVE(widget)), "notify::state",
                         G_CALLBACK(+[](GdkToplevel* toplevel, GParamSpec*, gpointer data) {
                           auto& impl = *static_cast<Impl*>(data);
                           const bool minimized =
                               gdk_toplevel_get_state(toplevel) & GDK_TOPLEVEL_STATE_MINIMIZED;
                           if (minimized == std::exchange(impl.minimized, minimized)) return;
                           impl.requestFrame();
                           if (minimized) {
                             Application::shared()->enterBackground();
                           } else {
                             Application::shared()->enterForeground();
                           }
                         }),
                         data);
                   }),
                   this);
  // The surface goes with the window's realization; it may outlive this host.
  g_signal_connect(window, "unrealize", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                     g_signal_handlers_disconnect_by_data(
                         gtk_native_get_surface(GTK_NATIVE(widget)), data);
                   }),
                   this);
}

void HostWindow::Impl::installActions() {
  actions = g_simple_action_group_new();
  auto add = [this](const char* name, const char* state, GCallback changed) {
    GSimpleAction* action =
        g_simple_action_new_stateful(name, G_VARIANT_TYPE_STRING, g_variant_new_string(state));
    g_signal_connect(action, "change-state", changed, this);
    g_action_map_add_action(G_ACTION_MAP(actions), G_ACTION(action));
    g_object_unref(action);
  };
  const PlatformProfile& profile = screen->profile();
  add("idiom", idiomId(profile.idiom),
      G_CALLBACK(+[](GSimpleAction*, GVariant* value, gpointer data) {
        auto& impl = *static_cast<Impl*>(data);
        const std::string_view id = g_variant_get_string(value, nullptr);
        impl.choose(impl.choice().device(id == "pad" ? UserInterfaceIdiom::Pad
                                                     : UserInterfaceIdiom::Phone));
      }));
  add("size", std::string(HostDeviceChoice::sizeId(profile.screenSize)).c_str(),
      G_CALLBACK(+[](GSimpleAction*, GVariant* value, gpointer data) {
        auto& impl = *static_cast<Impl*>(data);
        if (const auto profile = impl.choice().size(g_variant_get_string(value, nullptr)))
          impl.choose(*profile);
      }));
  auto addTurn = [this](const char* name, GCallback activated) {
    GSimpleAction* action = g_simple_action_new(name, nullptr);
    g_signal_connect(action, "activate", activated, this);
    g_action_map_add_action(G_ACTION_MAP(actions), G_ACTION(action));
    g_object_unref(action);
  };
  addTurn("rotate-left", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
            HostDeviceChoice::rotate(*Application::shared(), true);
            static_cast<Impl*>(data)->requestFrame();
          }));
  addTurn("rotate-right", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
            HostDeviceChoice::rotate(*Application::shared(), false);
            static_cast<Impl*>(data)->requestFrame();
          }));
  gtk_widget_insert_action_group(window, "host", G_ACTION_GROUP(actions));
}

void HostWindow::Impl::installInput() {
  // Any input may change the screen: each event asks for a frame before it is handled.
  GtkEventController* anyEvent = gtk_event_controller_legacy_new();
  gtk_event_controller_set_propagation_phase(anyEvent, GTK_PHASE_CAPTURE);
  g_signal_connect(anyEvent, "event",
                   G_CALLBACK(+[](GtkEventControllerLegacy*, GdkEvent*, gpointer data) -> gboolean {
                     static_cast<Impl*>(data)->requestFrame();
                     return FALSE;
                   }),
                   this);
  gtk_widget_add_controller(window, anyEvent);

  GtkGesture* drag = gtk_gesture_drag_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
  g_signal_connect(drag, "drag-begin", G_CALLBACK(onDragBegin), this);
  g_signal_connect(drag, "drag-update", G_CALLBACK(onDragUpdate), this);
  g_signal_connect(drag, "drag-end", G_CALLBACK(onDragEnd), this);
  g_signal_connect(drag, "cancel", G_CALLBACK(onDragCancel), this);
  gtk_widget_add_controller(area, GTK_EVENT_CONTROLLER(drag));

  inputMethod = gtk_im_multicontext_new();
  gtk_im_context_set_client_widget(inputMethod, area);
  g_signal_connect(inputMethod, "commit", G_CALLBACK(onCommit), this);
  GtkEventController* keys = gtk_event_controller_key_new();
  // The input method sees each key first and commits the text it makes of them.
  gtk_event_controller_key_set_im_context(GTK_EVENT_CONTROLLER_KEY(keys), inputMethod);
  g_signal_connect(keys, "key-pressed", G_CALLBACK(onKeyPressed), this);
  gtk_widget_add_controller(area, keys);

  GtkEventController* motion = gtk_event_controller_motion_new();
  auto follow = +[](GtkEventControllerMotion*, double x, double y, gpointer data) {
    static_cast<Impl*>(data)->pointer = Point{static_cast<float>(x), static_cast<float>(y)};
  };
  g_signal_connect(motion, "enter", G_CALLBACK(follow), this);
  g_signal_connect(motion, "motion", G_CALLBACK(follow), this);
  g_signal_connect(motion, "leave", G_CALLBACK(+[](GtkEventControllerMotion*, gpointer data) {
                     static_cast<Impl*>(data)->pointer.reset();
                   }),
                   this);
  gtk_widget_add_controller(area, motion);
  GtkEventController* wheel =
      gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES);
  g_signal_connect(wheel, "scroll", G_CALLBACK(onScroll), this);
  gtk_widget_add_controller(area, wheel);

  GtkEventController* focus = gtk_event_controller_focus_new();
  g_signal_connect_swapped(focus, "enter", G_CALLBACK(gtk_im_context_focus_in), inputMethod);
  g_signal_connect_swapped(focus, "leave", G_CALLBACK(gtk_im_context_focus_out), inputMethod);
  gtk_widget_add_controller(area, focus);
  // The caret follows the keyboard in and out of the area and the window.
  auto followKeyboard =
      G_CALLBACK(+[](gpointer data) { static_cast<Impl*>(data)->requestFrame(); });
  g_signal_connect_swapped(focus, "enter", followKeyboard, this);
  g_signal_connect_swapped(focus, "leave", followKeyboard, this);
  // The user coming back to the window from another program's is the app becoming active
  // again; the window's own menu takes the keys and gives them back without the user leaving.
  inputFocus = std::make_unique<InputFocus>(window);
  activationHandler = g_signal_connect(
      window, "notify::is-active", G_CALLBACK(+[](GtkWindow* window, GParamSpec*, gpointer data) {
        auto& impl = *static_cast<Impl*>(data);
        impl.requestFrame();
        if (!gtk_window_is_active(window)) {
          impl.inputFocus->windowDeactivated();
        } else if (impl.inputFocus->windowActivated()) {
          Application::shared()->becomeActive();
        }
      }),
      this);
}

void HostWindow::Impl::onDragBegin(GtkGestureDrag*, double x, double y, gpointer data) {
  auto& impl = *static_cast<Impl*>(data);
  gtk_widget_grab_focus(impl.area);
  impl.router.press(impl.toScreen(x, y));
}

void HostWindow::Impl::onDragUpdate(GtkGestureDrag* gesture, double dx, double dy, gpointer data) {
  auto& impl = *static_cast<Impl*>(data);
  double x = 0;
  double y = 0;
  gtk_gesture_drag_get_start_point(gesture, &x, &y);
  impl.router.drag(impl.toScreen(x + dx, y + dy));
}

void HostWindow::Impl::onDragEnd(GtkGestureDrag* gesture, double dx, double dy, gpointer data) {
  auto& impl = *static_cast<Impl*>(data);
  double x = 0;
  double y = 0;
  gtk_gesture_drag_get_start_point(gesture, &x, &y);
  impl.router.release(impl.toScreen(x + dx, y + dy));
}

void HostWindow::Impl::onDragCancel(GtkGesture*, GdkEventSequence*, gpointer data) {
  static_cast<Impl*>(data)->router.cancel();
}

void HostWindow::Impl::onCommit(GtkIMContext*, const char* text, gpointer data) {
  static_cast<Impl*>(data)->keyboard.insertText(text);
}

gboolean HostWindow::Impl::onKeyPressed(GtkEventControllerKey*, guint keyval, guint,
                                        GdkModifierType state, gpointer data) {
  auto& keyboard = static_cast<Impl*>(data)->keyboard;
  switch (keyval) {
    // Focus keys never take the keyboard out of the device area: Tab moves between the screen's
    // fields, and arrows that no field takes go nowhere.
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
    case GDK_KEY_ISO_Left_Tab:
      keyboard.moveToNextField(!(state & GDK_SHIFT_MASK) && keyval != GDK_KEY_ISO_Left_Tab);
      return TRUE;
    case GDK_KEY_BackSpace:
      keyboard.deleteBackward();
      return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      keyboard.pressReturn();
      return TRUE;
    case GDK_KEY_Escape:
      keyboard.pressEscape();
      return TRUE;
    default:
      break;
  }
  const auto command = editingCommand(keyval, state);
  if (!command) return FALSE;
  keyboard.edit(*command, (state & GDK_SHIFT_MASK) != 0);
  return TRUE;
}

gboolean HostWindow::Impl::onScroll(GtkEventControllerScroll* controller, double dx, double dy,
                                    gpointer data) {
  auto& impl = *static_cast<Impl*>(data);
  // Scroll events carry no position: the pointer's last one stands for it.
  if (!impl.pointer) return FALSE;
  return impl.wheel(controller, *impl.pointer, dx, dy);
}

bool HostWindow::Impl::wheel(GtkEventControllerScroll* controller, Point at, double dx, double dy) {
  const double step =
      gtk_event_controller_scroll_get_unit(controller) == GDK_SCROLL_UNIT_WHEEL ? kWheelStep : 1;
  // Shift turns a plain wheel sideways.
  const auto modifiers =
      gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(controller));
  if ((modifiers & GDK_SHIFT_MASK) && dx == 0) std::swap(dx, dy);
  const Point from = toScreen(at.x, at.y);
  const Point to = toScreen(at.x + dx * step, at.y + dy * step);
  return router.scroll(from, {to.x - from.x, to.y - from.y});
}

void HostWindow::Impl::launchOn(const PlatformProfile& given) {
  const PlatformProfile profile = HostDeviceChoice::fitted(given);
  router.cancel();
  scene.reset();
  // A new device: a new screen and a newly started application on it. The app starts upright
  // and the device then turns as it is held, so the interface follows only where the app's
  // screens allow it, as on a device turned before the app started.
  PlatformProfile upright = profile;
  upright.orientation = InterfaceOrientation::Portrait;
  screen = std::make_shared<Screen>(upright);
  Screen::setMain(screen);
  Application::setShared(std::make_shared<Application>());
  compositor = std::make_unique<Compositor>(screen);
  // The new compositor draws at the display's scale too.
  pixelScale = 0;
  followScreen();
  router = PointerTouchRouter(screen);
  keyboard = KeyboardInput(screen);
  showSizesOf(sizes, profile.idiom);
  setActionState("idiom", idiomId(profile.idiom));
  setActionState("size", std::string(HostDeviceChoice::sizeId(profile.screenSize)).c_str());
  scene = launch(screen);
  // Turned at once: the first frame already shows the app as the device is held.
  if (profile.orientation != upright.orientation)
    View::performWithoutAnimation([&] { Application::shared()->rotate(profile.orientation); });
  followScreen();
  gtk_widget_queue_draw(area);
  requestFrame();
}

void HostWindow::Impl::choose(const PlatformProfile& profile) {
  // A start anew that the program put off does nothing once the window has gone.
  auto startAnew = [self = weak_from_this(), profile] {
    if (const auto impl = self.lock()) impl->launchOn(profile);
  };
  const auto delegate = Application::shared()->delegate();
  if (delegate && delegate->deferStartAnew(startAnew)) return;
  launchOn(profile);
}

bool HostWindow::initializeToolkit(const std::string& applicationId) {
  // These settings are this program's own (its web engine's processes inherit them too);
  // programs it starts for the user get the user's values back.
  auto& environment = UserEnvironment::shared();
  // The window is drawn with Cairo and without an OpenGL context (which would start GL
  // rendering threads), unless the environment chose another renderer.
  environment.setForThisProgram("GSK_RENDERER", "cairo", false);
  if (std::string_view(g_getenv("GSK_RENDERER")) == "cairo") {
    const char* given = g_getenv("GDK_DEBUG");
    std::string debug = given ? given : "";
    if (debug.find("gl-disable") == std::string::npos) {
      debug += debug.empty() ? "gl-disable" : ",gl-disable";
      environment.setForThisProgram("GDK_DEBUG", debug, true);
    }
    // The web engine leaves its pages uncomposited, as the views' settings ask too; it then
    // never asks GTK for the GL that is off, which it would report on standard error with the
    // first web view.
    environment.setForThisProgram("WEBKIT_DISABLE_COMPOSITING_MODE", "1", false);
  }
  // WebKit's memory pressure monitor reads /proc/meminfo and the cgroup's files a byte per
  // system call every few seconds for as long as the program runs, web page or not: at rest it
  // cost more than the whole program. Memory pressure still reaches the engine through its web
  // processes' own limits.
  environment.setForThisProgram("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", false);
  // GDK takes the X11 window class and the Wayland app id from the program name.
  if (!applicationId.empty()) g_set_prgname(applicationId.c_str());
  return gtk_init_check();
}

HostWindow::HostWindow(const std::string& title, const PlatformProfile& profile, Launch launch)
    : impl_(std::make_shared<Impl>(profile, std::move(launch))) {
  PLATFORM_ASSERT_MAIN_THREAD();
  // Text is typed on the computer's keyboard: no touch keyboard hides the screen's bottom.
  Keyboard::setCoversScreen(false);
  impl_->build(title);
  impl_->tickClock();
  impl_->launchOn(profile);
  gtk_window_present(GTK_WINDOW(impl_->window));
  gtk_widget_grab_focus(impl_->area);
}

HostWindow::~HostWindow() {
  WebViewEngine::setFactory({});
  Pasteboard::setGeneralBackend(nullptr);
  impl_->scene.reset();
  Keyboard::setCoversScreen(true);
  impl_->webOverlay.reset();
  impl_->menuKeys.reset();
  impl_->menuStacking.reset();
  impl_->clipboard.reset();
  g_signal_handler_disconnect(impl_->window, impl_->activationHandler);
  impl_->inputFocus.reset();
  gtk_window_destroy(GTK_WINDOW(impl_->window));
  g_object_unref(impl_->inputMethod);
  g_object_unref(impl_->actions);
  g_object_unref(impl_->sizes);
}

const std::shared_ptr<Screen>& HostWindow::screen() const {
  return impl_->screen;
}

void HostWindow::setProfile(const PlatformProfile& profile) {
  impl_->launchOn(profile);
}

void HostWindow::whenFirstDrawn(std::function<void()> drawn) {
  impl_->firstDrawn = std::move(drawn);
}

void HostWindow::runUntilClosed() {
  while (!impl_->closed) g_main_context_iteration(nullptr, TRUE);
}

void HostWindow::close() {
  impl_->closed = true;
  gtk_widget_set_visible(impl_->window, FALSE);
  g_main_context_wakeup(nullptr);
}

void HostWindow::present() {
  if (impl_->closed) return;
  // The window comes to the front without its menu, as when the user turns to it.
  gtk_popover_popdown(impl_->menuPopover);
  // Presenting alone gives the keys to a window shown: a minimised one is restored first.
  if (impl_->minimized) gtk_window_unminimize(GTK_WINDOW(impl_->window));
  gtk_window_present(GTK_WINDOW(impl_->window));
}

std::shared_ptr<const Image> HostWindow::snapshot() const {
  return renderWidget(impl_->overlay);
}

std::shared_ptr<const Image> HostWindow::composedFrame() const {
  const auto frame = impl_->compositor->image();
  if (!frame) return nullptr;
  const float scale = frame->scale();
  const Size size = impl_->display.displaySize();
  auto surface = adoptSurface(cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(std::lround(size.width * scale)),
      static_cast<int>(std::lround(size.height * scale))));
  if (!surface) return nullptr;
  CairoPtr cr(cairo_create(surface.get()));
  cairo_scale(cr.get(), scale, scale);
  const AffineTransform& t = impl_->display.screenToDisplay();
  const cairo_matrix_t toDisplay{t.a, t.b, t.c, t.d, t.tx, t.ty};
  cairo_transform(cr.get(), &toDisplay);
  cairo_scale(cr.get(), 1 / scale, 1 / scale);
  cairo_set_source_surface(cr.get(), frame->native().surface.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_NEAREST);
  cairo_paint(cr.get());
  cairo_surface_flush(surface.get());
  return makeImage(std::move(surface), scale);
}

std::uint64_t HostWindow::framesComposed() const {
  return impl_->frames;
}

bool HostWindow::framePending() const {
  return impl_->frameTick != 0;
}

Point HostWindow::surfacePoint(Point screenPoint) const {
  GtkNative* native = gtk_widget_get_native(impl_->area);
  const Point shown = impl_->display.toDisplay(screenPoint);
  const graphene_point_t in = GRAPHENE_POINT_INIT(shown.x, shown.y);
  graphene_point_t out;
  if (!gtk_widget_compute_point(impl_->area, GTK_WIDGET(native), &in, &out)) return screenPoint;
  double dx = 0, dy = 0;
  gtk_native_get_surface_transform(native, &dx, &dy);
  return {static_cast<float>(out.x + dx), static_cast<float>(out.y + dy)};
}

}  // namespace platform
