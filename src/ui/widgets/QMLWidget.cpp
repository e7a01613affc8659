/*
 * Builds a form from QML source and passes its property values in both directions. The source goes
 * into a component, from which createRootObject() makes the root item, gives it to the view and
 * connects the relays. A change then runs from the property through its relay to
 * onQmlPropertyChanged() and out as the public signal. While there is no root item, reads give an
 * empty map and writes are logged and dropped.
 */
#include "ui/widgets/QMLWidget.h"

#include "core/Logger.h"
#include "ui/widgets/QMLPropertyRelay.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QVBoxLayout>

namespace {

constexpr int QmlLogLevel = 8;

} // namespace

class QMLWidget::Private
{
public:
    // The member initializers have built the engine and the component before this body runs;
    // makeView() needs the engine and the layout, so it comes last.
    explicit Private(QMLWidget* owner) : owner(owner)
    {
        engine->addPluginPath(QCoreApplication::applicationDirPath());
        layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        makeView();
    }

    void makeView()
    {
        view = new QQuickWidget(engine.get(), owner);
        view->setResizeMode(QQuickWidget::SizeRootObjectToView);
        layout->addWidget(view);
    }

    ~Private()
    {
        // The view deletes the root item, which needs the engine; the component goes before the engine.
        delete view;
        component.reset();
        engine.reset();
    }

    // Makes the root item from the component and shows it; on failure the widget stays without a form.
    void createRootObject()
    {
        // A component from a network address loads in the background, and this method runs again
        // when it is done. The connection ends with its component, so a form replaced while still
        // loading is never built.
        if (component->isLoading()) {
            QObject::connect(component.get(), &QQmlComponent::statusChanged, owner,
                             [this](QQmlComponent::Status) {
                                 if (!component->isLoading()) {
                                     createRootObject();
                                 }
                             });
            return;
        }
        if (component->isError()) {
            Logger::Instance().log(Logger::LevelError, "QML form failed to load: %s",
                                   qPrintable(component->errorString()));
            return;
        }
        // What is left here is the null status: a component that was given no source.
        if (!component->isReady()) {
            return;
        }
        QObject* item = component->create(engine->rootContext());
        if (item == nullptr) {
            Logger::Instance().log(Logger::LevelError, "QML form failed to load: %s",
                                   qPrintable(component->errorString()));
            return;
        }
        // A root such as a plain QtObject can be created but not shown in the view. No one else
        // owns it yet, so it is deleted here, after its class name has been logged.
        if (qobject_cast<QQuickItem*>(item) == nullptr) {
            Logger::Instance().log(Logger::LevelError, "QML form's root is not an item: %s",
                                   item->metaObject()->className());
            delete item;
            return;
        }
        // The view owns the item from here on; the component stays ours.
        view->setContent(component->url(), nullptr, item);
        rootObject = item;
        connectNotifications();
    }

    void replaceComponent()
    {
        // A view keeps its first root item, so a new form gets a new view. Deleting the old view deletes
        // the old root item and, with it, the relays that were its children.
        rootObject = nullptr;
        delete view;
        makeView();
        component = std::make_unique<QQmlComponent>(engine.get());
    }

    // Every property of the form's own type that has a change notification reports through a relay.
    void connectNotifications()
    {
        QMetaObject const* meta = rootObject->metaObject();
        // The notify signal is known only by its index at run time, so the slot is looked up by
        // index as well.
        int const relayIndex = QMLPropertyRelay::staticMetaObject.indexOfSlot("relay()");
        // Starting at propertyOffset() skips inherited properties: an Item with its own "radius"
        // gets a relay for "radius" and none for "width".
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            QMetaProperty const property = meta->property(i);
            if (!property.hasNotifySignal()) {
                continue;
            }
            // As a child of the root item, the relay is deleted with it and needs no clean-up of
            // its own.
            auto* relay = new QMLPropertyRelay(QString::fromLatin1(property.name()), rootObject);
            QMetaObject::connect(rootObject, property.notifySignalIndex(), relay, relayIndex);
            QObject::connect(relay, &QMLPropertyRelay::propertyChanged, owner,
                             &QMLWidget::onQmlPropertyChanged);
        }
    }

    QMLWidget* owner;
    QVBoxLayout* layout = nullptr;
    QQuickWidget* view = nullptr;
    // Declared before the component, whose initializer uses it.
    std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
    std::unique_ptr<QQmlComponent> component = std::make_unique<QQmlComponent>(engine.get());
    // Becomes null by itself when the view deletes the item, which the null checks in the methods
    // below rely on.
    QPointer<QObject> rootObject;
    QList<QString> declaredNames;
};

QMLWidget::QMLWidget(QUrl const& source, QWidget* parent) : QFrame(parent), d(std::make_unique<Private>(this))
{
    d->component->loadUrl(source);
    d->createRootObject();
}

QMLWidget::QMLWidget(QString const& qmlContent, QWidget* parent)
    : QFrame(parent), d(std::make_unique<Private>(this))
{
    if (!qmlContent.isEmpty()) {
        setQmlContent(qmlContent);
    }
}

QMLWidget::QMLWidget(QWidget* parent) : QFrame(parent), d(std::make_unique<Private>(this)) {}

QMLWidget::~QMLWidget() = default;

void QMLWidget::setQmlContent(QString const& qmlContent)
{
    // The old form goes before the new text is read, so a text that fails to load leaves no form
    // rather than the old one.
    d->replaceComponent();
    d->component->setData(qmlContent.toUtf8(), QUrl());
    d->createRootObject();
}

void QMLWidget::setDeclaredProperties(QList<QString> const& names)
{
    d->declaredNames = names;
}

QList<QString> QMLWidget::declaredProperties() const
{
    return d->declaredNames;
}

QMap<QString, QVariant> QMLWidget::getValueMap()
{
    QMap<QString, QVariant> values;
    QObject* root = d->rootObject;
    if (root == nullptr) {
        return values;
    }
    if (d->declaredNames.isEmpty()) {
        QMetaObject const* meta = root->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            char const* name = meta->property(i).name();
            values.insert(QString::fromLatin1(name), root->property(name));
        }
    } else {
        for (QString const& name : d->declaredNames) {
            // A declared name the form lacks still gets an entry, with an invalid QVariant as its
            // value.
            values.insert(name, root->property(name.toUtf8().constData()));
        }
    }
    return values;
}

void QMLWidget::setPropertyValue(QString const& name, QVariant const& value)
{
    QObject* root = d->rootObject;
    if (root == nullptr) {
        Logger::Instance().log(QmlLogLevel, "Invalid Qml Item.");
        return;
    }
    // If this changes a property that has a relay, onPropertyChanged has already gone out before
    // init() runs.
    root->setProperty(name.toUtf8().constData(), value);
    // Looked up at each write, so setting three values calls init() three times, each time with
    // the new value in place. Only an init without parameters matches.
    if (root->metaObject()->indexOfMethod("init()") >= 0) {
        Logger::Instance().log(QmlLogLevel, "Calling QML init() method");
        QMetaObject::invokeMethod(root, "init");
    }
}

void QMLWidget::onQmlPropertyChanged(QString const& name)
{
    if (d->rootObject == nullptr) {
        return;
    }
    // The relay carries just the name, so the value is read here, as it stands now.
    QVariant const value = d->rootObject->property(name.toLocal8Bit().constData());
    Logger::Instance().log(QmlLogLevel, "qmlPropertyChanged: \"%s\" changed to %s", qPrintable(name),
                           qPrintable(value.toString()));
    emit onPropertyChanged(name, value);
}
