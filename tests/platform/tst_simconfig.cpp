// The simulator's configuration file.

#include "SimConfig.h"

#include <QtTest>

// The accepting tests parse a configuration and compare the resulting fields; the refusing one
// runs a table of faulty texts and looks for a telling part of the error. A changed default, limit
// or message wording therefore has to be changed here as well.
class tst_SimConfig : public QObject
{
    Q_OBJECT
private slots:
    void defaultsAndValues();
    void recordingsCloudAndItems();
    void demoConfigurationIsValid();
    void refused_data();
    void refused();
};

// The first device gives only its id and password, so its checks pin the defaults. The second sets
// most keys, so its checks pin the values read.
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
    // The flag follows from the "directory" object being there.
    QVERIFY(config.has_directory);
    QCOMPARE(config.directory_port, 8888);
    QCOMPARE(config.devices.size(), 2);
    const SimDeviceConfig& first = config.devices[0];
    // A device that names no port keeps 0 after parsing.
    QCOMPARE(first.port, 0);
    QCOMPARE(first.user, QStringLiteral("admin"));
    QCOMPARE(first.Channels(), 4);
    QCOMPARE(first.main_stream, QSize(704, 576));
    QCOMPARE(first.name, QStringLiteral("Device 1"));
    const SimDeviceConfig& second = config.devices[1];
    // 0 analog and 64 digital channels add up to 64, the most a device may have.
    QCOMPARE(second.Channels(), 64);
    QCOMPARE(second.StreamSize(0), QSize(1280, 720));
    // The text sets only the main stream, so stream 1 shows its default size.
    QCOMPARE(second.StreamSize(1), QSize(352, 288));
    QVERIFY(second.audio);
    QVERIFY(!second.p2p_enabled);
}

void tst_SimConfig::recordingsCloudAndItems()
{
    SimConfig config;
    QString error;
    QVERIFY2(SimConfig::Parse(R"({"lan_search": {"port": 0},
        "cloud": {"address": "127.0.0.2", "port": 8888, "client_id": "1234567890", "client_key": "0123456789abcdef",
                  "accounts": [{"account": "a", "password": "p", "generated_devices": 3,
                                "devices": [{"name": "Gate", "address": "127.0.0.1:37001"}]}]},
        "devices": [{"id": 1, "class": 7, "build_date": "2016-12-21", "clock_offset_s": -60, "read_only_items": [20],
                     "recordings": {"day": "2024-03-05", "count": 3, "length_s": 10, "period_s": 60, "types": [2],
                                    "extra": [{"channel": 1, "start": "2024-03-05 23:50:00", "length_s": 1200}]},
                     "config_items": [{"item": 9, "size": 252, "ints": {"64": 1}, "texts": {"0": "x"}}]}]})",
                              &config, &error),
             qPrintable(error));
    // Port 0 is accepted here, and the search still counts as configured.
    QVERIFY(config.has_lan_search);
    QVERIFY(config.has_cloud);
    QCOMPARE(config.cloud.address, QStringLiteral("127.0.0.2"));
    // Three generated devices and the one listed by address make four.
    QCOMPARE(config.cloud.accounts[0].devices.size(), 4);
    QCOMPARE(config.cloud.accounts[0].devices[3].id, QStringLiteral("a-0003"));
    const SimDeviceConfig& device = config.devices[0];
    QCOMPARE(device.device_class, 7);
    QCOMPARE(device.build_time.date(), QDate(2016, 12, 21));
    QCOMPARE(device.clock_offset_s, -60);
    // Item numbers are kept as text: the JSON number 20 comes back as "20".
    QCOMPARE(device.read_only_items, QStringList{"20"});
    QVERIFY(device.has_recordings);
    QCOMPARE(device.recordings.count, 3);
    QCOMPARE(device.recordings.types, QList<int>{2});
    QCOMPARE(device.recordings.extra.size(), 1);
    QCOMPARE(device.recordings.extra[0].start, QDateTime(QDate(2024, 3, 5), QTime(23, 50)));
    QCOMPARE(device.presets.size(), 1);
    QCOMPARE(device.presets[0].item, QStringLiteral("9"));
    // JSON keys are strings, so "64" is converted to the integer key 64.
    QCOMPARE(device.presets[0].ints.value(64), 1);
}

void tst_SimConfig::demoConfigurationIsValid()
{
    SimConfig config;
    QString error;
    // With the variable unset the path starts at the root directory, and the check below should
    // fail with the loader's error.
    const QString path =
        qEnvironmentVariable("WELO_SOURCE_DIR") + QStringLiteral("/resources/DeviceSim/devicesim.json");
    QVERIFY2(SimConfig::Load(path, &config, &error), qPrintable(error));
    QCOMPARE(config.devices.size(), 6);
    // Ports run from 17001 to 17006 in device order, right after control port 17000.
    for (int index = 0; index < config.devices.size(); ++index)
        QCOMPARE(config.devices[index].port, 17001 + index);
    // Devices 5 and 6 wait on their own addresses for a LAN search to find them.
    QCOMPARE(config.devices[3].address, QStringLiteral("127.0.0.1"));
    QCOMPARE(config.devices[4].address, QStringLiteral("127.0.0.5"));
    QCOMPARE(config.devices[5].address, QStringLiteral("127.0.0.6"));
    QCOMPARE(config.control_port, 17000);
    QCOMPARE(config.directory_port, 8888);
}

// Keep a row to one fault and the rest of its text valid, or another rule may refuse it first and
// the reason won't match.
void tst_SimConfig::refused_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not JSON") << QByteArray("devices:") << "not a JSON object";
    QTest::newRow("no devices") << QByteArray(R"({"devices": []})") << "no devices";
    QTest::newRow("missing id") << QByteArray(R"({"devices": [{"port": 1}]})") << "\"id\" is missing";
    QTest::newRow("same id twice") << QByteArray(R"({"devices": [{"id": 1}, {"id": 1}]})") << "used twice";
    // 70000 is above 65535, the highest port number.
    QTest::newRow("port out of range") << QByteArray(R"({"devices": [{"id": 1, "port": 70000}]})") << "\"port\"";
    QTest::newRow("address off loopback")
        << QByteArray(R"({"devices": [{"id": 1, "address": "10.0.0.1"}]})") << "127.0.0.0/8";
    // Either count alone would pass; the sum of 80 is what breaks the limit.
    QTest::newRow("more than 64 channels")
        << QByteArray(R"({"devices": [{"id": 1, "analog_channels": 40, "digital_channels": 40}]})")
        << "at most 64 channels";
    // The width of 705 is the odd one; 704x576 is the default and passes.
    QTest::newRow("odd picture size") << QByteArray(R"({"devices": [{"id": 1, "main_stream": "705x576"}]})")
                                      << "\"main_stream\"";
    QTest::newRow("text where a number belongs")
        << QByteArray(R"({"devices": [{"id": 1, "class": "NVR"}]})") << "\"class\"";
    // The model is built from 64 letters, so a name of that length is already too long.
    QTest::newRow("model too long") << QByteArray(R"({"devices": [{"id": 1, "model": ")" + QByteArray(64, 'M') +
                                                  R"("}]})")
                                    << "\"model\"";
    // Only the length is given, so 700 seconds is measured against default values for the rest.
    QTest::newRow("recordings overlapping")
        << QByteArray(R"({"devices": [{"id": 1, "recordings": {"length_s": 700}}]})") << "\"length_s\" must not exceed";
    // The accepted form has dashes, as in 2016-12-21.
    QTest::newRow("bad build date") << QByteArray(R"({"devices": [{"id": 1, "build_date": "20161221"}]})")
                                    << "\"build_date\"";
    // A four-byte integer at offset 6 would end at 10, past the item's size of 8.
    QTest::newRow("item outside its size")
        << QByteArray(R"({"devices": [{"id": 1, "config_items": [{"item": 9, "size": 8, "ints": {"6": 1}}]}]})")
        << "does not lie inside";
    QTest::newRow("cloud off loopback")
        << QByteArray(
               R"({"cloud": {"address": "192.168.1.2", "client_id": "1234567890", "client_key": "0123456789abcdef"},
                          "devices": [{"id": 1}]})")
        << "127.0.0.0/8";
    // The same key in lower case is accepted in recordingsCloudAndItems, so the capital letters
    // are what is refused.
    QTest::newRow("cloud key of the wrong form")
        << QByteArray(
               R"({"cloud": {"client_id": "1234567890", "client_key": "0123456789ABCDEF"}, "devices": [{"id": 1}]})")
        << "\"client_key\"";
    // A name alone does not say which device is meant; the "Gate" entry above passes because it
    // has an address.
    QTest::newRow("cloud device without id or address")
        << QByteArray(R"({"cloud": {"client_id": "1234567890", "client_key": "0123456789abcdef",
                                     "accounts": [{"account": "a", "devices": [{"name": "x"}]}]}, "devices": [{"id": 1}]})")
        << "either \"id\" or \"address\"";
}

void tst_SimConfig::refused()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    SimConfig config;
    QString error;
    QVERIFY(!SimConfig::Parse(json, &config, &error));
    // Only part of the message is compared, so its other wording can change freely; a mismatch
    // prints the whole error.
    QVERIFY2(error.contains(reason), qPrintable(error));
}

// Runs without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(tst_SimConfig)
#include "tst_simconfig.moc"
