/*
 * Turns painting into a list of texts and their places. QPainter asks the device for its metrics
 * and its engine; the engine drops shapes and images, follows the painter's transform and stores
 * an entry for each text item it is handed. The list lives in the engine and is not cleared
 * between paintings, so a fresh device is needed for a separate result.
 */
#pragma once

#include <QFontMetricsF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>

#include <memory>

// A paint device that keeps no pixels but records every text painted on it, with the rectangle
// its glyphs ink in the device's coordinates. A widget rendered onto it tells where its
// hand-drawn texts go. GUI thread.
class DrawnTexts : public QPaintDevice
{
public:
    struct Text
    {
        QString text;
        QRectF ink;
    };

    explicit DrawnTexts(QSize size)
        : m_size(size)
        , m_engine(std::make_unique<Engine>())
    {
    }
    ~DrawnTexts() override = default;

    QPaintEngine* paintEngine() const override { return m_engine.get(); }
    // Refers to the engine's live list: later painting adds to it, and it must not be used after
    // the device is gone.
    const QList<Text>& Texts() const { return m_engine->texts; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            // Fixed 96 dpi and a pixel ratio of 1 keep the recorded coordinates independent of the
            // screen the test runs on.
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return QPaintEngine::User; }
        void updateState(const QPaintEngineState& state) override
        {
            // Only the parts flagged dirty are valid in the state, so the last transform is kept
            // until a new one arrives.
            if (state.state() & QPaintEngine::DirtyTransform)
                transform = state.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawPoints(const QPoint*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            // The tight rectangle is relative to the baseline origin, so it is moved to p first
            // and then mapped. Ink at (1, -8) sized 30 by 8, drawn at (10, 20), lies at (11, 12);
            // a painter shifted by (100, 0) makes that (111, 12). Under rotation mapRect gives the
            // enclosing upright rectangle.
            const QRectF ink = QFontMetricsF(item.font()).tightBoundingRect(item.text()).translated(p);
            texts.append({item.text(), transform.mapRect(ink)});
        }

        QTransform transform;
        QList<Text> texts;
    };

    QSize m_size;
    std::unique_ptr<Engine> m_engine;
};
