// The program's icons, painted (the program ships no picture files). Each
// painter draws into a 32 by 32 square.
#include "app/icon_ids.h"
#include "command_ids.h"
#include "framework/widgets/icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Outline colour shared by the sheet, the calendar and the printer drawings, so their edges match.
const QColor kOutline(70, 80, 95);

// Draws a page with a folded top-right corner, filled with fill and outlined in kOutline. It
// leaves that pen and brush set, so any later drawing in the same painter uses them until it
// changes them.
void Sheet(QPainter& p, const QColor& fill = QColor(252, 252, 252)) {
    // Five corners: the top edge stops at x 20 and a diagonal cuts to (26,9), leaving the folded
    // corner outside the page.
    const QPainterPath page = ClosedPath({{7, 3}, {20, 3}, {26, 9}, {26, 29}, {7, 29}});
    p.setPen(QPen(kOutline, 1.3));
    p.setBrush(fill);
    p.drawPath(page);
    // The fold's crease, an L of 6 by 6: down from the diagonal's start, then across to its end.
    p.drawLine(QPointF(20, 3), QPointF(20, 9));
    p.drawLine(QPointF(20, 9), QPointF(26, 9));
}

// Draws count horizontal rules from left to right, the first at top and each one step lower;
// Lines(p, 10, 20, 13, 3) draws at y 13, 17 and 21. It sets its own grey pen and leaves it set.
void Lines(QPainter& p, qreal left, qreal right, qreal top, int count, qreal step = 4) {
    p.setPen(QPen(QColor(140, 150, 165), 1.4));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + i * step), QPointF(right, top + i * step));
}

// Draws a head-and-shoulders figure. The head is centred at (x, y) with radius 4.5 times scale,
// and the shoulders below it are 16 times scale wide.
void Person(QPainter& p, qreal x, qreal y, qreal scale, const QColor& color) {
    p.setPen(QPen(color.darker(140), 1.2));
    p.setBrush(color);
    p.drawEllipse(QPointF(x, y), 4.5 * scale, 4.5 * scale);
    QPainterPath body;
    body.moveTo(x - 8 * scale, y + 15 * scale);
    // One cubic runs from the bottom-left corner to the bottom-right one, with control points 9
    // times scale higher, to make round shoulders; closeSubpath adds the flat base. At scale 1 and
    // y 11 the base lies at y 26.
    body.cubicTo(x - 8 * scale, y + 6 * scale, x + 8 * scale, y + 6 * scale, x + 8 * scale,
                 y + 15 * scale);
    body.closeSubpath();
    p.drawPath(body);
}

// A filled round badge across 3 to 29 on both axes, with one white bold letter centred in the same
// square at a fixed 18 pixels.
void Badge(QPainter& p, const QColor& color, const QString& letter) {
    p.setPen(QPen(color.darker(130), 1.2));
    p.setBrush(color);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(Qt::white);
    // If this family is not installed, Qt substitutes a similar font.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, letter);
}

// Registers every painter once, during static initialisation as g_icons. No lambda captures
// anything, and each one sets its own pen and brush (directly or through a helper) before it
// draws.
struct Icons {
    Icons() {
        // The program: a folder of client cards with a red ribbon.
        CxIcons::Register(IDR_MAINFRAME, [](QPainter& p) {
            p.setPen(QPen(QColor(30, 70, 130), 1.4));
            p.setBrush(QColor(60, 120, 200));
            // A folder 26 by 24, then a white card inset by 4 on each side, drawn with no pen so
            // it has no outline.
            p.drawRoundedRect(QRectF(3, 4, 26, 24), 3, 3);
            p.setBrush(QColor(250, 250, 250));
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(7, 8, 18, 16), 2, 2);
            // The figure at scale 0.6 has head radius 2.7 and its base at y 21.5, inside the
            // card's bottom at 24.
            Person(p, 16, 12.5, 0.6, QColor(60, 120, 200));
            p.setBrush(QColor(210, 40, 50));
            // The ribbon is drawn last, so it lies over the card's right edge; it keeps the darker
            // outline pen that Person left set.
            p.drawRect(QRectF(20, 4, 4, 24));
        });
        CxIcons::Register(IDI_RECORD_NEW, [](QPainter& p) { // new record
            Sheet(p);
            Lines(p, 10, 20, 13, 3);
            // A plus sign centred at (24,24), with arms of 5 each way, round caps and a thicker
            // stroke than the rules; it runs past the sheet's right edge at 26.
            p.setPen(QPen(QColor(30, 140, 50), 3.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(24, 19), QPointF(24, 29));
            p.drawLine(QPointF(19, 24), QPointF(29, 24));
        });
        CxIcons::Register(IDI_LOCALIZATION, [](QPainter& p) { // the texts' translation
            Badge(p, QColor(60, 130, 90), QStringLiteral("Я"));
        });
        CxIcons::Register(IDI_RECORD_COPY, [](QPainter& p) { // copy: a sheet behind a sheet
            // Each save and restore pair undoes its own translate, so the two shifts do not add
            // up. The back page spans x 3 to 22 and the front x 11 to 30, and the front is drawn
            // second, so it covers the back.
            p.save();
            p.translate(-4, -2);
            Sheet(p, QColor(232, 236, 242));
            p.restore();
            p.save();
            p.translate(4, 2);
            Sheet(p);
            // The rules are drawn under the front page's shift, so they land at x 14 to 26.
            Lines(p, 10, 22, 13, 3);
            p.restore();
        });
        CxIcons::Register(IDI_RECORD_EDIT, [](QPainter& p) { // edit
            Sheet(p);
            Lines(p, 10, 22, 13, 4);
            p.setPen(QPen(QColor(120, 70, 10), 1.2));
            p.setBrush(QColor(245, 180, 40));
            // A slanted pencil from its tip at (13,27) up to its end between (27,9) and (31,13).
            // It is drawn after the rules so it lies on them, and it runs past the sheet's right
            // edge.
            const QPainterPath pencil =
                ClosedPath({{13, 27}, {14, 22}, {27, 9}, {31, 13}, {18, 26}});
            p.drawPath(pencil);
        });
        CxIcons::Register(IDI_RECORD_DELETE, [](QPainter& p) { // delete
            Sheet(p);
            Lines(p, 10, 22, 13, 3);
            // A red cross centred at (23,23); each stroke spans 10 by 10.
            p.setPen(QPen(QColor(200, 30, 40), 3.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(18, 18), QPointF(28, 28));
            p.drawLine(QPointF(28, 18), QPointF(18, 28));
        });
        CxIcons::Register(IDI_DIRECTORIES, [](QPainter& p) { // directories: a bound book
            p.setPen(QPen(QColor(90, 40, 20), 1.3));
            p.setBrush(QColor(170, 70, 40));
            // First the cover, then the pages inset inside it, then a dark spine drawn last
            // without a pen over the cover's left 4 pixels.
            p.drawRoundedRect(QRectF(6, 3, 21, 26), 2, 2);
            p.setBrush(QColor(250, 245, 230));
            p.drawRect(QRectF(10, 6, 15, 20));
            // Four rules at y 10, 14, 18 and 22, inside the pages, which run from y 6 to 26.
            Lines(p, 13, 22, 10, 4);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(120, 50, 25));
            p.drawRect(QRectF(6, 3, 4, 26));
        });
        CxIcons::Register(IDI_CLIENTS, [](QPainter& p) { // clients
            Person(p, 20, 8, 0.85, QColor(120, 160, 210));
            Person(p, 12, 11, 1.0, QColor(60, 120, 200));
        });
        CxIcons::Register(IDI_DIARY, [](QPainter& p) { // daily forms: a calendar sheet
            p.setPen(QPen(kOutline, 1.3));
            p.setBrush(QColor(252, 252, 252));
            p.drawRoundedRect(QRectF(4, 6, 24, 23), 2, 2);
            p.setBrush(QColor(200, 50, 50));
            p.drawRect(QRectF(4, 6, 24, 6));
            // Binder rings at x 10 and 22, from y 3 to 8, crossing the red header that starts at
            // 6.
            p.setPen(QPen(kOutline, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(10, 3), QPointF(10, 8));
            p.drawLine(QPointF(22, 3), QPointF(22, 8));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(120, 135, 155));
            // A grid of 3 by 4 day cells: columns at x 7, 12, 17 and 22, rows at y 15, 19.5 and
            // 24. The last cell ends at (25, 26.5), inside the sheet.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    p.drawRect(QRectF(7 + c * 5, 15 + r * 4.5, 3, 2.5));
        });
        CxIcons::Register(IDI_TRAINING, [](QPainter& p) { // trainings: a board
            p.setPen(QPen(QColor(90, 60, 30), 1.3));
            p.setBrush(QColor(40, 110, 70));
            p.drawRect(QRectF(3, 4, 26, 17));
            p.setPen(QPen(QColor(235, 235, 235), 1.4));
            p.drawLine(QPointF(7, 9), QPointF(18, 9));
            p.drawLine(QPointF(7, 13), QPointF(24, 13));
            p.drawLine(QPointF(7, 17), QPointF(15, 17));
            p.setPen(QPen(QColor(90, 60, 30), 2));
            // Legs run from the board's bottom at y 21 outwards to the bottom of the square.
            p.drawLine(QPointF(10, 21), QPointF(7, 29));
            p.drawLine(QPointF(22, 21), QPointF(25, 29));
        });
        CxIcons::Register(IDI_TRAININGS, [](QPainter& p) { // trainings journal
            Person(p, 10, 8, 0.7, QColor(60, 150, 100));
            Person(p, 22, 8, 0.7, QColor(60, 150, 100));
            // The front figure is larger and drawn last, so it covers part of the two behind it.
            Person(p, 16, 14, 0.8, QColor(40, 110, 70));
        });
        CxIcons::Register(IDI_PRINT, [](QPainter& p) { // print
            p.setPen(QPen(kOutline, 1.3));
            p.setBrush(QColor(252, 252, 252));
            p.drawRect(QRectF(9, 3, 14, 10));
            p.setBrush(QColor(150, 160, 175));
            // The printer body is drawn over the lower part of the input paper, so only the
            // paper's top shows; the output sheet then covers the body's lower part.
            p.drawRoundedRect(QRectF(3, 11, 26, 12), 2, 2);
            p.setBrush(QColor(252, 252, 252));
            p.drawRect(QRectF(9, 19, 14, 10));
            // Two rules 3 apart, at y 22 and 25, on the output sheet.
            Lines(p, 11, 21, 22, 2, 3);
        });
        CxIcons::Register(IDI_TO_EXCEL, [](QPainter& p) { // to Excel: a green grid sheet
            Sheet(p, QColor(235, 248, 238));
            p.setPen(QPen(QColor(40, 130, 70), 1.1));
            // Four horizontals at y 12, 16.5, 21 and 25.5, plus verticals at x 14 and 19, make
            // three columns 5 wide.
            for (int i = 0; i < 4; ++i)
                p.drawLine(QPointF(9, 12 + i * 4.5), QPointF(24, 12 + i * 4.5));
            p.drawLine(QPointF(14, 12), QPointF(14, 25.5));
            p.drawLine(QPointF(19, 12), QPointF(19, 25.5));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(30, 120, 60));
            // A green square from (1,15) to (14,28) over the grid's lower left, drawn without an
            // outline, with a white cross on it.
            p.drawRoundedRect(QRectF(1, 15, 13, 13), 2, 2);
            p.setPen(QPen(Qt::white, 2));
            p.drawLine(QPointF(4, 18), QPointF(11, 25));
            p.drawLine(QPointF(11, 18), QPointF(4, 25));
        });
        CxIcons::Register(IDI_PREVIEW, [](QPainter& p) { // preview
            Sheet(p);
            Lines(p, 10, 22, 8, 2);
            p.setPen(QPen(QColor(60, 70, 90), 3, Qt::SolidLine, Qt::RoundCap));
            // The handle is drawn before the lens. Its start at (21,23) lies about 5.7 from the
            // lens centre (17,19), inside the radius of 6, so the lens covers that end; the lens
            // fill has alpha 220.
            p.drawLine(QPointF(21, 23), QPointF(28, 30));
            p.setPen(QPen(QColor(60, 70, 90), 1.6));
            p.setBrush(QColor(200, 225, 250, 220));
            p.drawEllipse(QPointF(17, 19), 6, 6);
        });
        CxIcons::Register(IDI_BACKUP, [](QPainter& p) { // backup: a database with an arrow
            p.setPen(QPen(QColor(60, 80, 110), 1.3));
            p.setBrush(QColor(170, 190, 215));
            // The cylinder's body rectangle, then a bottom ellipse whose lower half forms the
            // base.
            p.drawRect(QRectF(4, 8, 18, 16));
            p.drawEllipse(QRectF(4, 20, 18, 7));
            p.setPen(Qt::NoPen);
            // A strip with no pen, in the body's brush, drawn over the join of body and bottom
            // ellipse; its 0.7 inset leaves the side outlines in place.
            p.drawRect(QRectF(4.7, 21, 16.6, 3));
            p.setPen(QPen(QColor(60, 80, 110), 1.3));
            p.setBrush(QColor(205, 220, 240));
            // The lid is a lighter ellipse on the body's upper edge.
            p.drawEllipse(QRectF(4, 5, 18, 7));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(30, 140, 50));
            // A downward arrow: the shaft spans x 23 to 29 from y 13 to 21, and the head, 12 wide,
            // ends at (26,28). It reaches x 32, the square's edge.
            const QPainterPath arrow =
                ClosedPath({{23, 13}, {29, 13}, {29, 21}, {32, 21}, {26, 28}, {20, 21}, {23, 21}});
            p.drawPath(arrow);
        });
        CxIcons::Register(IDI_SETTINGS, [](QPainter& p) { // settings: a gear
            p.setPen(QPen(QColor(70, 80, 95), 1.2));
            p.setBrush(QColor(150, 160, 175));
            QPainterPath gear;
            // Eight teeth, one every 45 degrees; each save and restore stops the translate and
            // rotate from adding up across turns.
            for (int i = 0; i < 8; ++i) {
                p.save();
                p.translate(16, 16);
                p.rotate(i * 45);
                // In the rotated frame each tooth is 5 wide and runs from 14 to 8 units from the
                // centre.
                p.drawRect(QRectF(-2.5, -14, 5, 6));
                p.restore();
            }
            // The body circle of radius 10 is drawn after the teeth and covers their inner 2
            // units, leaving 4 of each showing; the white hole of radius 4 goes on top.
            p.drawEllipse(QPointF(16, 16), 10, 10);
            p.setBrush(QColor(252, 252, 252));
            p.drawEllipse(QPointF(16, 16), 4, 4);
        });
        CxIcons::Register(IDI_ABOUT,
                          [](QPainter& p) { Badge(p, QColor(40, 110, 200), QStringLiteral("i")); });
        // Journal and form icons of the document templates.
        CxIcons::Register(IDI_DOCUMENT, [](QPainter& p) {
            Sheet(p);
            // Four rules at y 12, 16, 20 and 24.
            Lines(p, 10, 22, 12, 4);
        });
        // Directory tabs and forms.
        CxIcons::Register(IDI_MATERIALS, [](QPainter& p) { // materials: a box
            p.setPen(QPen(QColor(120, 80, 30), 1.3));
            p.setBrush(QColor(222, 170, 95));
            p.drawRect(QRectF(5, 11, 22, 17));
            p.setBrush(QColor(240, 200, 130));
            // The lid is a parallelogram from the box's top edge up to y 5, shifted 5 to the
            // right, so its far corner reaches x 32. toFillPolygon turns the path into the polygon
            // that drawPolygon takes.
            p.drawPolygon(ClosedPath({{5, 11}, {10, 5}, {32, 5}, {27, 11}}).toFillPolygon());
            p.setPen(QPen(QColor(120, 80, 30), 2));
            // Tape runs down the middle of the box front, from the lid edge to the bottom.
            p.drawLine(QPointF(16, 11), QPointF(16, 28));
        });
        CxIcons::Register(IDI_POINTS, [](QPainter& p) { // service points: a pin
            p.setPen(QPen(QColor(150, 30, 30), 1.3));
            p.setBrush(QColor(220, 60, 60));
            QPainterPath pin;
            pin.moveTo(16, 30);
            // Two mirrored cubics, from the point at (16,30) up to the top at (16,4) and back,
            // make the pin symmetric about x 16.
            pin.cubicTo(6, 18, 6, 4, 16, 4);
            pin.cubicTo(26, 4, 26, 18, 16, 30);
            p.drawPath(pin);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(16, 13), 4, 4);
        });
        CxIcons::Register(IDI_DRUGS, [](QPainter& p) { // drugs: a capsule
            p.setPen(QPen(QColor(90, 60, 130), 1.3));
            // The capsule is built around the square's centre and tilted 40 degrees.
            p.translate(16, 16);
            p.rotate(-40);
            p.setBrush(QColor(170, 130, 220));
            // Two halves, each 12 by 10 with corner radius 5, meet at the origin. The radius is
            // half the height, so each outer end is a full semicircle.
            p.drawRoundedRect(QRectF(-12, -5, 12, 10), 5, 5);
            p.setBrush(QColor(245, 245, 250));
            p.drawRoundedRect(QRectF(0, -5, 12, 10), 5, 5);
        });
        CxIcons::Register(IDI_STAFF, [](QPainter& p) { // project staff
            Person(p, 11, 9, 0.85, QColor(90, 140, 200));
            Person(p, 21, 12, 0.95, QColor(70, 160, 120));
        });
        CxIcons::Register(IDI_DONORS, [](QPainter& p) { // funding sources: a coin
            Badge(p, QColor(200, 150, 30), QStringLiteral("$"));
        });
        CxIcons::Register(IDI_MATERIAL_GROUPS, [](QPainter& p) { // material groups: stacked sheets
            // The translates add up: after -3,3 and then 6,-6 the front sheet sits at +3,-3. The
            // back page spans y 6 to 32 and the front y 0 to 26.
            p.translate(-3, 3);
            Sheet(p, QColor(225, 235, 250));
            p.translate(6, -6);
            Sheet(p);
            Lines(p, 10, 22, 13, 3);
        });
    }
} g_icons;
} // namespace
