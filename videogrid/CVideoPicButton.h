#pragma once

#include <QStringList>
#include <QToolButton>

// A tool button that shows one picture per state, and optionally a text colour per state, named
// in an INI file of the buttons folder ("../Resources/buttons/" of the program folder).
// States: 0 normal, 1 hovered, 2 pressed, 3 disabled, and 4 to 7 the same for a checked button.
class CVideoPicButton : public QToolButton
{
    Q_OBJECT
public:
    enum State {
        STATE_NORMAL = 0,
        STATE_HOVER = 1,
        STATE_CLICK = 2,
        STATE_DISABLE = 3,
        STATE_CHECK_NORMAL = 4,
        STATE_CHECK_HOVER = 5,
        STATE_CHECK_CLICK = 6,
        STATE_CHECK_DISABLE = 7,
    };

    explicit CVideoPicButton(QWidget* parent = nullptr);

    // Reads the pictures of `group` from `fileName`; call it after setCheckable, since the
    // checked pictures are read only for a button that is checkable now. In style-sheet mode the
    // picture is the style sheet's background image, otherwise the brush of the background.
    void SetPicture(const QString& group, bool styleSheetMode, const QString& fileName);
    void ShowState(int state);
    void SetBtnEnable(bool enable);

public slots:
    void on_clicked(bool checked);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool IsCheckedWithPictures() const;

    QStringList m_pictures;
    QStringList m_textColours;
    QString m_strButtonsFolder;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_checkable = false;
    bool m_hasTextColours = false;
    bool m_styleSheetMode = false;
};
