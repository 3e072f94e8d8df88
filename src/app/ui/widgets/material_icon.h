/*
 * Names the code points of the icon font and offers two ways to draw one: an icon that takes its
 * size when painted, or a label with a fixed pixel size. Both get their font from
 * iconFontFamily(), so whichever needs it first loads the file. The constants are bare numbers and
 * carry no font with them, so text set in another font will not show these pictures. They are
 * sorted by name, not by value.
 */
#pragma once

#include <QColor>
#include <QIcon>

// Forward declarations are enough because the functions below only pass pointers; a caller that
// uses the returned label's members has to include <QLabel> itself.
class QLabel;
class QWidget;

namespace tillora {

// Glyphs of the shipped icon font ("fonts/MaterialIcons-Regular.ttf") by
// their code points, under the names the font gives them.
namespace glyphs {
// The values lie in Unicode's private use area, 0xe000 to 0xf8ff. Each therefore fits one char16_t
// and makes a QString of a single QChar. A code point above 0xffff would need a surrogate pair and
// could not be passed to glyphIcon() or glyphLabel().
inline constexpr char16_t accountBalanceWallet = 0xe850;
inline constexpr char16_t accountTree = 0xe97a;
inline constexpr char16_t add = 0xe145;
inline constexpr char16_t addPhotoAlternate = 0xe43e;
inline constexpr char16_t addShoppingCart = 0xe854;
inline constexpr char16_t adminPanelSettings = 0xef3d;
inline constexpr char16_t altRoute = 0xf184;
inline constexpr char16_t apps = 0xe5c3;
// Nothing turns a directional glyph by itself in a right-to-left layout. The caller has to pass
// mirrored to glyphIcon(), or choose the opposite glyph for glyphLabel(), which has no such
// option.
inline constexpr char16_t arrowBack = 0xe5c4;
inline constexpr char16_t arrowDownward = 0xe5db;
inline constexpr char16_t arrowDropDown = 0xe5c5;
inline constexpr char16_t arrowForward = 0xe5c8;
// Mirroring negates x only, so the vertical arrows still point the same way when it is on.
inline constexpr char16_t arrowUpward = 0xe5d8;
inline constexpr char16_t autorenew = 0xe863;
inline constexpr char16_t backspace = 0xe14a;
inline constexpr char16_t backup = 0xe864;
inline constexpr char16_t badge = 0xea67;
inline constexpr char16_t bedtime = 0xef44;
inline constexpr char16_t block = 0xe14b;
inline constexpr char16_t brokenImage = 0xe3ad;
inline constexpr char16_t business = 0xe0af;
inline constexpr char16_t calendarToday = 0xe935;
inline constexpr char16_t callEnd = 0xe0b1;
inline constexpr char16_t callMerge = 0xe0b3;
inline constexpr char16_t callSplit = 0xe0b6;
inline constexpr char16_t campaign = 0xef49;
inline constexpr char16_t cancel = 0xe5c9;
inline constexpr char16_t cardGiftcard = 0xe8f6;
inline constexpr char16_t category = 0xe574;
inline constexpr char16_t chat = 0xe0b7;
inline constexpr char16_t check = 0xe5ca;
inline constexpr char16_t checkCircle = 0xe86c;
inline constexpr char16_t chevronLeft = 0xe5cb;
inline constexpr char16_t chevronRight = 0xe5cc;
inline constexpr char16_t cleaningServices = 0xf0ff;
inline constexpr char16_t close = 0xe5cd;
// Separate from the "cloud-done" string in LinkStatus, which names an asset; changing the value
// here does not alter the icon named there.
inline constexpr char16_t cloudDone = 0xe2bf;
inline constexpr char16_t cloudDownload = 0xe2c0;
inline constexpr char16_t cloudOff = 0xe2c1;
// Values cannot be derived from their neighbours: cloudOff is 0xe2c1 and this one is 0xe2c3, so
// adding one would give a code point that is not in this table.
inline constexpr char16_t cloudUpload = 0xe2c3;
inline constexpr char16_t confirmationNumber = 0xe638;
inline constexpr char16_t construction = 0xea3c;
inline constexpr char16_t contentCopy = 0xe14d;
inline constexpr char16_t currencyExchange = 0xeb70;
inline constexpr char16_t dashboard = 0xe871;
inline constexpr char16_t deleteOutline = 0xe92e;
inline constexpr char16_t deliveryDining = 0xea72;
inline constexpr char16_t description = 0xe873;
inline constexpr char16_t directionsCar = 0xe531;
inline constexpr char16_t dns = 0xe875;
inline constexpr char16_t doneAll = 0xe877;
inline constexpr char16_t edit = 0xe3c9;
inline constexpr char16_t editNote = 0xe745;
inline constexpr char16_t egg = 0xeacc;
// The lowest value here and the first code point of the private use area. Zero is not used by any
// constant.
inline constexpr char16_t error = 0xe000;
inline constexpr char16_t errorOutline = 0xe001;
inline constexpr char16_t event = 0xe878;
inline constexpr char16_t eventAvailable = 0xe614;
inline constexpr char16_t eventBusy = 0xe615;
inline constexpr char16_t eventSeat = 0xe903;
inline constexpr char16_t expandLess = 0xe5ce;
inline constexpr char16_t expandMore = 0xe5cf;
inline constexpr char16_t filterAltOff = 0xeb32;
inline constexpr char16_t folder = 0xe2c7;
inline constexpr char16_t fullscreen = 0xe5d0;
inline constexpr char16_t fullscreenExit = 0xe5d1;
inline constexpr char16_t gridView = 0xe9b0;
inline constexpr char16_t group = 0xe7ef;
// The highest value here, still well below the end of the private use area at 0xf8ff.
inline constexpr char16_t groups = 0xf233;
inline constexpr char16_t helpOutline = 0xe8fd;
inline constexpr char16_t home = 0xe88a;
inline constexpr char16_t hourglassTop = 0xea5b;
inline constexpr char16_t image = 0xe3f4;
inline constexpr char16_t infoOutline = 0xe88f;
inline constexpr char16_t inventory2 = 0xe1a1;
inline constexpr char16_t kitchen = 0xeb47;
inline constexpr char16_t lan = 0xeb2f;
inline constexpr char16_t layers = 0xe53b;
// Like remove and sync further down, this is also the name of a C or POSIX function. The nested
// namespace keeps them apart, so write glyphs::link; a using directive for the namespace could
// make the bare name ambiguous.
inline constexpr char16_t link = 0xe157;
inline constexpr char16_t localOffer = 0xe54e;
inline constexpr char16_t localPrintshop = 0xe555;
inline constexpr char16_t localShipping = 0xe558;
inline constexpr char16_t locationOn = 0xe0c8;
inline constexpr char16_t lock = 0xe897;
inline constexpr char16_t lockClock = 0xef57;
inline constexpr char16_t lockOpen = 0xe898;
inline constexpr char16_t lockOutline = 0xe899;
inline constexpr char16_t logout = 0xe9ba;
inline constexpr char16_t loyalty = 0xe89a;
inline constexpr char16_t mail = 0xe158;
inline constexpr char16_t manageAccounts = 0xf02e;
inline constexpr char16_t menu = 0xe5d2;
inline constexpr char16_t menuOpen = 0xe9bd;
inline constexpr char16_t militaryTech = 0xea3f;
inline constexpr char16_t moreHoriz = 0xe5d3;
inline constexpr char16_t moreVert = 0xe5d4;
inline constexpr char16_t newReleases = 0xe031;
inline constexpr char16_t notes = 0xe26c;
inline constexpr char16_t openInNew = 0xe89e;
inline constexpr char16_t pauseCircle = 0xe1a2;
inline constexpr char16_t payments = 0xef63;
inline constexpr char16_t people = 0xe7fb;
inline constexpr char16_t percent = 0xeb58;
inline constexpr char16_t person = 0xe7fd;
inline constexpr char16_t personAdd = 0xe7fe;
inline constexpr char16_t phone = 0xe0cd;
inline constexpr char16_t phonelinkRing = 0xe0dd;
inline constexpr char16_t pictureAsPdf = 0xe415;
inline constexpr char16_t pointOfSale = 0xf17e;
inline constexpr char16_t print = 0xe8ad;
// The font's own name is a C++ keyword and cannot be used as an identifier.
inline constexpr char16_t publicGlobe = 0xe80b;  // "public"
inline constexpr char16_t qrCode = 0xef6b;
inline constexpr char16_t radioButtonUnchecked = 0xe836;
inline constexpr char16_t receipt = 0xe8b0;
// Related names may lie far apart: receipt is 0xe8b0 and this one 0xef6e, so a range check on
// values cannot tell a family of icons.
inline constexpr char16_t receiptLong = 0xef6e;
inline constexpr char16_t redeem = 0xe8b1;
inline constexpr char16_t refresh = 0xe5d5;
inline constexpr char16_t remove = 0xe15b;
inline constexpr char16_t restaurant = 0xe56c;
// Comes after restaurant by name although its value is lower, 0xe561 against 0xe56c.
inline constexpr char16_t restaurantMenu = 0xe561;
inline constexpr char16_t restore = 0xe8b3;
inline constexpr char16_t ringVolume = 0xe0d1;
inline constexpr char16_t roomService = 0xeb49;
inline constexpr char16_t save = 0xe161;
inline constexpr char16_t schedule = 0xe8b5;
inline constexpr char16_t science = 0xea4b;
inline constexpr char16_t search = 0xe8b6;
inline constexpr char16_t searchOff = 0xea76;
inline constexpr char16_t sell = 0xf05b;
inline constexpr char16_t settings = 0xe8b8;
inline constexpr char16_t settingsInputComponent = 0xe8c0;
inline constexpr char16_t shoppingBag = 0xf1cc;
inline constexpr char16_t stickyNote2 = 0xf1fc;
inline constexpr char16_t storage = 0xe1db;
inline constexpr char16_t store = 0xe8d1;
inline constexpr char16_t storefront = 0xea12;
inline constexpr char16_t straighten = 0xe41c;
inline constexpr char16_t style = 0xe41d;
inline constexpr char16_t swapHoriz = 0xe8d4;
inline constexpr char16_t swapVert = 0xe8d5;
inline constexpr char16_t sync = 0xe627;
inline constexpr char16_t syncProblem = 0xe629;
inline constexpr char16_t systemUpdate = 0xe62a;
inline constexpr char16_t tableBar = 0xead2;
inline constexpr char16_t tableRestaurant = 0xeac6;
inline constexpr char16_t tabletAndroid = 0xe330;
inline constexpr char16_t takeoutDining = 0xea74;
// The language button does not use this constant; it tints the asset named "translate" instead.
inline constexpr char16_t translate = 0xe8e2;
inline constexpr char16_t tune = 0xe429;
inline constexpr char16_t tv = 0xe333;
inline constexpr char16_t undo = 0xe166;
inline constexpr char16_t upload = 0xf09b;
inline constexpr char16_t usb = 0xe1e0;
inline constexpr char16_t verified = 0xef76;
inline constexpr char16_t visibility = 0xe8f4;
inline constexpr char16_t visibilityOff = 0xe8f5;
inline constexpr char16_t warningAmber = 0xf083;
inline constexpr char16_t wifiOff = 0xe648;
// Being inline constexpr, these constants can be included in many source files without breaking
// the one-definition rule, and they can be used in constant expressions.
inline constexpr char16_t wifiTetheringError = 0xead9;
}  // namespace glyphs

// The family name of the icon font, loaded on first use; empty when the
// font file could not be read.
QString iconFontFamily();

// One glyph of the icon font as an icon, drawn in `color` at any size
// (mirrored left to right when asked); in the disabled mode it is drawn at
// 38 % opacity.
QIcon glyphIcon(char16_t glyph, const QColor& color, bool mirrored = false);

// One glyph as a label of `size` pixels in `color`, for an icon among texts.
QLabel* glyphLabel(char16_t glyph, int size, const QColor& color, QWidget* parent = nullptr);

}  // namespace tillora
