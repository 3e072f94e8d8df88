#include <gtest/gtest.h>

#include "data/central_api.h"

using namespace tillora;

TEST(CentralApiTest, TellsAUrlOnThisMachineApart)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://api.tillora.app/api/v1", false},
        {"http://localhost:8080/api/v1", true},
        {"http://127.0.0.1:9000/api/v1", true},
        {"https://central.example.com/api/v1", false},
        {"http://[::1]:8080/api/v1", false},  // only the two spellings count
    };
    for (const auto& [url, misconfigured] : cases)
        EXPECT_EQ(isCentralUrlMisconfigured(QString::fromLatin1(url)), misconfigured) << url;
    EXPECT_TRUE(centralApiBaseUrl().startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(centralApiBaseUrl().endsWith(QStringLiteral("/api/v1")));
    EXPECT_FALSE(isCentralUrlMisconfigured());
}
