// AgentEventJson: an agent's event written as JSON text in a test, parsed as the bridge hands it
// on; a typo in the text fails the test that wrote it.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>

inline QJsonObject json(const std::string& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}
