// The alert as a modal Qt dialog: the title, the text as it is (line breaks
// and tabs kept), the icon of its kind and the buttons with their labels
// exactly as given.

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/interface/Alert.h"
#include "platform/interface/private/QtSupport.h"
#include "platform/translation/Catalogue.h"

namespace bqt {

bool RunAlertDialog(const BAlert& alert, int32* result)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return false;
    QDialog dialog;
    dialog.setWindowTitle(FromBytes(Translated(alert.Title().c_str())));
    dialog.setModal(true);
    auto* outer = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout();
    outer->addLayout(row);

    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxInformation;
    switch (alert.Type()) {
    case B_STOP_ALERT:
        icon = QStyle::SP_MessageBoxCritical;
        break;
    case B_WARNING_ALERT:
        icon = QStyle::SP_MessageBoxWarning;
        break;
    case B_IDEA_ALERT:
        icon = QStyle::SP_MessageBoxQuestion;
        break;
    default:
        break;
    }
    if (alert.Type() != B_EMPTY_ALERT) {
        auto* iconLabel = new QLabel();
        iconLabel->setPixmap(dialog.style()->standardIcon(icon).pixmap(32, 32));
        iconLabel->setAlignment(Qt::AlignTop);
        row->addWidget(iconLabel);
    }
    auto* text = new QLabel(FromBytes(Translated(alert.Text().c_str())));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(false);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    outer->addLayout(buttons);
    const std::vector<std::string>& labels = alert.Buttons();
    for (size_t i = 0; i < labels.size(); i++) {
        auto* button = new QPushButton(FromBytes(Translated(labels[i].c_str())));
        if (alert.ButtonWidth() == B_WIDTH_AS_USUAL)
            button->setMinimumWidth(75);
        // The last button is the default one, as always, and has the focus
        // at the start: Enter presses it, whatever else can take the focus.
        if (i + 1 == labels.size())
            button->setDefault(true);
        QObject::connect(button, &QPushButton::clicked, &dialog,
                         [&dialog, i] { dialog.done(int(100 + i)); });
        buttons->addWidget(button);
        if (i + 1 == labels.size())
            button->setFocus();
    }
    int code = dialog.exec();
    int32 count = int32(labels.size());
    *result = code >= 100 && code - 100 < count ? int32(code - 100) : std::max(0, count - 1);
    return true;
}

} // namespace bqt
