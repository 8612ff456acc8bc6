// The simulator's configuration file.

#include "SimConfig.h"

#include <QtTest>

class tst_SimConfig : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAndValues();
    void demoConfigurationIsValid();
    void refused_data();
    void refused();
};

void tst_SimConfig::defaultsAndValues()
{
    SimConfig config;
    QString error;
    QVERIFY2(SimConfig::Parse(R"({"control_port": 37000, "directory": {"port": 8888},
        "devices": [{"id": 1, "password": "pw"},
                    {"id": 2, "port": 37002, "class": 1, "analog_channels": 0, "digital_channels": 64,
                     "main_stream": "1280x720", "audio": true, "p2p_id": "ZQ2", "p2p_enabled": false}]})",
                              &config, &error),
             qPrintable(error));
    QCOMPARE(config.control_port, 37000);
    QVERIFY(config.has_directory);
    QCOMPARE(config.directory_port, 8888);
    QCOMPARE(config.devices.size(), 2);
    const SimDeviceConfig& first = config.devices[0];
    QCOMPARE(first.port, 0);
    QCOMPARE(first.user, QStringLiteral("admin"));
    QCOMPARE(first.Channels(), 4);
    QCOMPARE(first.main_stream, QSize(704, 576));
    QCOMPARE(first.name, QStringLiteral("Device 1"));
    const SimDeviceConfig& second = config.devices[1];
    QCOMPARE(second.Channels(), 64);
    QCOMPARE(second.StreamSize(0), QSize(1280, 720));
    QCOMPARE(second.StreamSize(1), QSize(352, 288));
    QVERIFY(second.audio);
    QVERIFY(!second.p2p_enabled);
}

void tst_SimConfig::demoConfigurationIsValid()
{
    SimConfig config;
    QString error;
    const QString path = qEnvironmentVariable("WELO_SOURCE_DIR") + QStringLiteral("/resources/DeviceSim/devicesim.json");
    QVERIFY2(SimConfig::Load(path, &config, &error), qPrintable(error));
    QCOMPARE(config.devices.size(), 4);
    for (int index = 0; index < config.devices.size(); ++index)
        QCOMPARE(config.devices[index].port, 37001 + index);
    QCOMPARE(config.control_port, 37000);
    QCOMPARE(config.directory_port, 8888);
}

void tst_SimConfig::refused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not JSON") << QByteArray("devices:") << "not a JSON object";
    QTest::newRow("no devices") << QByteArray(R"({"devices": []})") << "no devices";
    QTest::newRow("missing id") << QByteArray(R"({"devices": [{"port": 1}]})") << "\"id\" is missing";
    QTest::newRow("same id twice") << QByteArray(R"({"devices": [{"id": 1}, {"id": 1}]})") << "used twice";
    QTest::newRow("port out of range") << QByteArray(R"({"devices": [{"id": 1, "port": 70000}]})") << "\"port\"";
    QTest::newRow("more than 64 channels") << QByteArray(R"({"devices": [{"id": 1, "analog_channels": 40, "digital_channels": 40}]})")
                                           << "at most 64 channels";
    QTest::newRow("odd picture size") << QByteArray(R"({"devices": [{"id": 1, "main_stream": "705x576"}]})")
                                      << "\"main_stream\"";
    QTest::newRow("text where a number belongs") << QByteArray(R"({"devices": [{"id": 1, "class": "NVR"}]})") << "\"class\"";
    QTest::newRow("model too long") << QByteArray(R"({"devices": [{"id": 1, "model": ")" + QByteArray(64, 'M') + R"("}]})")
                                    << "\"model\"";
}

void tst_SimConfig::refused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    SimConfig config;
    QString error;
    QVERIFY(!SimConfig::Parse(json, &config, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

QTEST_GUILESS_MAIN(tst_SimConfig)
#include "tst_simconfig.moc"
