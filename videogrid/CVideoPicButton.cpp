/*
 * Picks the picture, and optionally the text colour, that a tool button shows as it is hovered,
 * pressed, disabled or checked. SetPicture loads the list from one group of an INI file; after
 * that the Qt event handlers work out a state number from the hover, press and check flags and
 * pass it to ShowState, which applies it as a style sheet or as a palette brush. Until SetPicture
 * has run the list is empty and ShowState returns at once, so early events change nothing.
 */
#include "CVideoPicButton.h"

#include "CIniFile.h"
#include "CMosaiqSkin.h"

#include <QDir>
#include <QPixmap>

namespace {

const char* const PICTURE_KEYS[] = {"Normal",      "Hover",      "Click",      "Disable",
                                    "CheckNormal", "CheckHover", "CheckClick", "CheckDisable"};
const char* const FONT_KEYS[] = {"FontNormal", "FontHover", "FontClick", "FontDisable"};
constexpr int PLAIN_STATES = 4;

QString ButtonsFolder()
{
    const QString programFolder = CMosaiqSkin::GetInstance()->m_strProgramPath;
    QDir dir(programFolder);
    // QDir::cd fails when the folder does not exist; pictures and INI files are then looked for in
    // the program folder itself.
    return dir.cd(QStringLiteral("../Resources/buttons/")) ? dir.absolutePath() : programFolder;
}

} // namespace

CVideoPicButton::CVideoPicButton(QWidget* parent)
    : QToolButton(parent)
    , m_strButtonsFolder(ButtonsFolder())
{
}

bool CVideoPicButton::IsCheckedWithPictures() const
{
    // Tests the checkable flag as it was at SetPicture, not as it is now. A button made checkable
    // later has only four pictures and so stays with states 0 to 3.
    return m_checkable && isChecked();
}

void CVideoPicButton::SetPicture(const QString& group, bool styleSheetMode, const QString& fileName)
{
    const CIniFile file(m_strButtonsFolder + QLatin1Char('/') + fileName);
    const int pictureCount = isCheckable() ? 2 * PLAIN_STATES : PLAIN_STATES;
    QStringList pictures;
    for (int state = 0; state < pictureCount; ++state)
        pictures.append(m_strButtonsFolder + QLatin1Char('/') + file.Text(group, QLatin1String(PICTURE_KEYS[state])));

    m_pictures = pictures;
    m_checkable = isCheckable();
    // toggled also fires for setChecked from code, so the picture follows such changes too. The
    // unique connection keeps repeated SetPicture calls from adding a second one.
    if (m_checkable)
        connect(this, &QToolButton::toggled, this, &CVideoPicButton::on_clicked, Qt::UniqueConnection);
    ShowState(IsCheckedWithPictures() ? STATE_CHECK_NORMAL : STATE_NORMAL);

    // The other font keys count only when the normal one is given.
    if (!file.Text(group, QLatin1String(FONT_KEYS[0])).isEmpty()) {
        m_textColours.clear();
        for (const char* key : FONT_KEYS)
            m_textColours.append(file.Text(group, QLatin1String(key)));
        // From here on the list holds exactly four entries, which ShowState relies on when it
        // indexes by state modulo 4.
        m_hasTextColours = true;
    }
    m_styleSheetMode = styleSheetMode;
}

void CVideoPicButton::ShowState(int state)
{
    // States 4 to 7 are ignored when only the four plain pictures were loaded.
    if (m_pictures.size() < PLAIN_STATES || state < 0 || state >= m_pictures.size())
        return;
    const QString& picture = m_pictures.at(state);
    // A checked state shares the colour of its plain one: state 6 takes 6 % 4 = 2, the FontClick
    // colour.
    const QString colour = m_hasTextColours ? m_textColours.at(state % PLAIN_STATES) : QString();

    if (m_styleSheetMode) {
        if (m_hasTextColours)
            setStyleSheet(QStringLiteral("QToolButton{ color:") + colour + QStringLiteral(";background-image:url(") +
                          picture + QStringLiteral(")}"));
        else
            setStyleSheet(QStringLiteral("QToolButton{background-image:url(") + picture + QStringLiteral(")}"));
        return;
    }

    if (m_hasTextColours)
        setStyleSheet(QStringLiteral("QToolButton{ color:") + colour + QStringLiteral("}"));
    const QPixmap pixmap(picture);
    // A picture that cannot be loaded leaves the previous background in place, though the text
    // colour above has already changed.
    if (pixmap.isNull())
        return;
    QPalette palette = this->palette();
    // The brush is scaled to the size of the moment, which is why resizeEvent has to show the
    // state again.
    palette.setBrush(backgroundRole(), QBrush(pixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    setPalette(palette);
    setAutoFillBackground(true);
}

// Sets the picture as well as the enabled flag, because no handler here reacts to a bare
// setEnabled.
void CVideoPicButton::SetBtnEnable(bool enable)
{
    if (IsCheckedWithPictures())
        ShowState(enable ? STATE_CHECK_NORMAL : STATE_CHECK_DISABLE);
    else
        ShowState(enable ? STATE_NORMAL : STATE_DISABLE);
    QWidget::setEnabled(enable);
}

// Runs inside the base class's release handling, after mouseReleaseEvent has chosen its picture.
// Clicking an unchecked button shows 2 on press, 1 on release, then 6 from here; 6 stays until a
// later event, such as the pointer leaving, which shows 4.
void CVideoPicButton::on_clicked(bool checked)
{
    ShowState(checked ? STATE_CHECK_CLICK : STATE_CLICK);
}

void CVideoPicButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    if (isEnabled())
        ShowState(IsCheckedWithPictures() ? STATE_CHECK_HOVER : STATE_HOVER);
    QToolButton::enterEvent(event);
}

void CVideoPicButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    if (isEnabled()) {
        if (IsCheckedWithPictures())
            ShowState(m_pressed ? STATE_CHECK_CLICK : STATE_CHECK_NORMAL);
        else
            ShowState(m_pressed ? STATE_CLICK : STATE_NORMAL);
    }
    QToolButton::leaveEvent(event);
}

void CVideoPicButton::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    ShowState(IsCheckedWithPictures() ? STATE_CHECK_CLICK : STATE_CLICK);
    QToolButton::mousePressEvent(event);
}

void CVideoPicButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    if (isEnabled()) {
        if (IsCheckedWithPictures())
            ShowState(m_hovered ? STATE_CHECK_HOVER : STATE_CHECK_NORMAL);
        else
            ShowState(m_hovered ? STATE_HOVER : STATE_NORMAL);
    }
    QToolButton::mouseReleaseEvent(event);
}

void CVideoPicButton::resizeEvent(QResizeEvent* event)
{
    // The full rule, so that a palette picture is scaled to the new size.
    const int offset = IsCheckedWithPictures() ? STATE_CHECK_NORMAL : STATE_NORMAL;
    // Disabled wins over pressed, and pressed over hovered. A checked, hovered button gives 4 + 1
    // = 5.
    int state = STATE_NORMAL;
    if (!isEnabled())
        state = STATE_DISABLE;
    else if (m_pressed)
        state = STATE_CLICK;
    else if (m_hovered)
        state = STATE_HOVER;
    ShowState(offset + state);
    QToolButton::resizeEvent(event);
}
