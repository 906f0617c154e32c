// ShortcutRecorderView: while recording, the keyboard is grabbed so the combination reaches this
// widget instead of firing Paneforge's own (or another program's) global shortcut.
#include "ui/preferences/ShortcutRecorderView.h"

#include "logic/app/Localizer.h"
#include "logic/ports/ShortcutBinder.h"
#include "logic/shortcuts/KeyEquivalentText.h"
#include "logic/shortcuts/Shortcut.h"
#include "logic/shortcuts/ShortcutKeys.h"
#include "logic/shortcuts/VirtualKeyCodes.h"
#include "logic/support/TraceLog.h"
#include "ui/adapters/QtKeyEquivalent.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>

namespace {

bool isModifierKey(int key) {
    return key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift ||
           key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R ||
           key == Qt::Key_AltGr || key == Qt::Key_Hyper_L || key == Qt::Key_Hyper_R ||
           key == Qt::Key_CapsLock || key == Qt::Key_NumLock;
}

} // namespace

ShortcutRecorderView::ShortcutRecorderView(QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

ShortcutRecorderView::~ShortcutRecorderView() {
    if (m_settings && m_observer)
        m_settings->removeObserver(*m_observer);
    if (m_binder && m_statusObserver)
        m_binder->removeStatusObserver(*m_statusObserver);
}

void ShortcutRecorderView::configure(SettingsStore& settings, const Localizer& localizer,
                                     const KeyboardLayout& layout, const ShortcutBinder* binder,
                                     const TraceLog& trace) {
    m_settings = &settings;
    m_localizer = &localizer;
    m_layout = &layout;
    if (m_binder && m_statusObserver)
        m_binder->removeStatusObserver(*m_statusObserver);
    m_statusObserver.reset();
    m_binder = binder;
    m_trace = &trace;
    if (m_binder)
        m_statusObserver = m_binder->observeStatus([this](std::string_view key) {
            if (key == m_key)
                refresh();
        });
}

void ShortcutRecorderView::setAssociatedUserDefaultsKey(const std::string& key) {
    Q_ASSERT(m_settings != nullptr);
    if (m_observer)
        m_settings->removeObserver(*m_observer);
    m_key = key;
    m_observer = m_settings->observe(m_key, [this] { refresh(); });
    refresh();
}

QString ShortcutRecorderView::displayText() const {
    if (m_recording)
        return m_hint.isEmpty() ? QString::fromStdString(m_localizer->text("Recorder.Prompt"))
                                : m_hint;
    if (m_settings == nullptr || m_key.empty())
        return {};
    auto data = m_settings->dataForKey(m_key);
    auto shortcut = data ? Shortcut::fromArchive(*data) : std::nullopt;
    if (!shortcut)
        return QString::fromStdString(m_localizer->text("Recorder.Empty"));
    const std::string character = keyEquivalentText(*shortcut, *m_layout).value_or("");
    const QKeySequence sequence =
        QtKeyEquivalent::toKeySequence(character, shortcut->modifierFlags());
    if (sequence.isEmpty())
        return QString::fromStdString(m_localizer->text("Recorder.Empty"));
    return sequence.toString(QKeySequence::NativeText);
}

bool ShortcutRecorderView::isMarkedTaken() const {
    return !m_recording && m_binder != nullptr && !m_key.empty() &&
           m_binder->status(m_key).state == BindingState::taken;
}

QSize ShortcutRecorderView::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {std::max(150, metrics.horizontalAdvance(displayText()) + 24), metrics.height() + 12};
}

void ShortcutRecorderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool taken = isMarkedTaken();
    QColor border = m_recording ? palette().color(QPalette::Highlight) : QColor(0xb8, 0xbc, 0xc4);
    if (taken)
        border = QColor(0xc6, 0x28, 0x28);
    painter.setPen(QPen(border, m_recording || hasFocus() ? 2 : 1));
    painter.setBrush(m_recording ? QColor(0xea, 0xf2, 0xfd) : QColor(0xfa, 0xfa, 0xfa));
    painter.drawRoundedRect(box, 5, 5);
    QColor textColour = palette().color(QPalette::WindowText);
    if (taken)
        textColour = QColor(0xc6, 0x28, 0x28);
    else if (m_recording)
        textColour = QColor(0x55, 0x5b, 0x66);
    painter.setPen(textColour);
    QString text = displayText();
    if (taken)
        text += QStringLiteral("  \u26A0");
    painter.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignCenter,
                     fontMetrics().elidedText(text, Qt::ElideRight, width() - 16));
}

void ShortcutRecorderView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !m_recording)
        startRecording();
    event->accept();
}

void ShortcutRecorderView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() &
        (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    if (!m_recording) {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
            event->key() == Qt::Key_Enter) {
            startRecording();
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (isModifierKey(event->key()))
        return;
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        stopRecording();
        return;
    }
    if (modifiers == Qt::NoModifier &&
        (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        // An empty value, not a removal: removing would bring the default shortcut back.
        store(SettingsData{});
        stopRecording();
        return;
    }
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        m_hint = QString::fromStdString(m_localizer->text("Recorder.NeedsModifier"));
        update();
        return;
    }
    auto keyCode = VirtualKeyCodes::fromX11Keycode(event->nativeScanCode());
    if (!keyCode) {
        if (m_trace)
            m_trace->write("recorder: key " + std::to_string(event->nativeScanCode()) +
                           " cannot be recorded");
        return;
    }
    const Shortcut recorded(*keyCode, QtKeyEquivalent::modifierFlags(modifiers));
    // One combination for two of Paneforge's shortcuts would do only one of them.
    if (const auto holder = ShortcutKeys::holderOf(*m_settings, recorded, m_key)) {
        m_hint = QString::fromStdString(m_localizer->text("Recorder.UsedBy"))
                     .replace(QStringLiteral("%1"),
                              QString::fromStdString(
                                  ShortcutKeys::title(*holder, [this](const std::string& textKey) {
                                      return m_localizer->text(textKey);
                                  })));
        update();
        return;
    }
    store(recorded.archived());
    stopRecording();
}

void ShortcutRecorderView::focusOutEvent(QFocusEvent* event) {
    if (m_recording)
        stopRecording();
    QWidget::focusOutEvent(event);
}

bool ShortcutRecorderView::event(QEvent* event) {
    // What holds a combination can change without the key changing (found at a keyboard
    // mapping change): the reason is looked up when it is shown.
    if (event->type() == QEvent::ToolTip)
        setToolTip(takenReason());
    // Tab would otherwise move the focus instead of being recorded.
    if (m_recording && event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride && m_recording) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void ShortcutRecorderView::startRecording() {
    m_recording = true;
    m_hint.clear();
    setFocus(Qt::MouseFocusReason);
    grabKeyboard();
    updateGeometry();
    update();
}

void ShortcutRecorderView::stopRecording() {
    m_recording = false;
    m_hint.clear();
    releaseKeyboard();
    refresh();
}

void ShortcutRecorderView::store(std::optional<SettingsData> value) {
    if (!value)
        return;
    m_settings->setData(m_key, std::move(*value));
    if (auto written = m_settings->synchronize(); !written && m_trace)
        m_trace->write("recorder: could not save " + m_key + ": " + written.error().description);
}

QString ShortcutRecorderView::takenReason() const {
    if (!isMarkedTaken())
        return {};
    const std::string holder = m_binder->status(m_key).holder;
    if (holder.empty())
        return QString::fromStdString(m_localizer->text("Recorder.Taken"));
    return QString::fromStdString(m_localizer->text("Recorder.TakenBy"))
        .replace(QStringLiteral("%1"), QString::fromStdString(holder));
}

void ShortcutRecorderView::refresh() {
    setToolTip(takenReason());
    updateGeometry();
    update();
}
