/*
 * Runs the offline prefetch against a scripted cloud and checks two records of it: which requests
 * went out, in order, and which files were left in the cache. Each case can make one step fail or
 * take away the menu id, then calls warm() once. Requests are turned back into steps by matching
 * their paths, and stored files by looking in a support folder made for that case. Comparing both
 * shows that a step can be asked for and still leave nothing cached.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "app/data/sync/cloud_client_test.h"
#include "cloud/register_viewer_endpoints.h"
#include "data/pos/offline_prefetch.h"
#include "data/pos/pos_cache_store.h"
#include "http/route_pattern.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::cloud;

namespace {

using OfflinePrefetchTest = test::CloudClientTest;

// Each step on its own: a failed configuration or menu read skips the rest of
// those two steps (photos included), never the table plan.
TEST_F(OfflinePrefetchTest, StepsInOrderAndAFailedStepSkipsOnlyItsOwn)
{
    // The values double as indexes into paths and files below, so the order here and in those two
    // arrays must stay the same.
    enum Step { configuration, menu, photos, tables };
    const struct {
        const char* label;
        std::optional<Step> failing;
        bool noMenuId;
        std::vector<Step> asked;
        std::vector<Step> cached;  // photos: any photo file stored
    } cases[] = {
        {"all well", std::nullopt, false, {configuration, menu, photos, tables}, {configuration, menu, photos, tables}},
        {"configuration fails", configuration, false, {configuration, tables}, {tables}},
        {"menu fails", menu, false, {configuration, menu, tables}, {configuration, tables}},
        {"no menu id", std::nullopt, true, {configuration, tables}, {configuration, tables}},
        {"tables fail", tables, false, {configuration, menu, photos, tables}, {configuration, menu, photos}},
    };
    // Photos have no path of their own here; the empty entry only keeps the indexes aligned.
    const QString paths[] = {QStringLiteral("pos/viewer/{token}/configuration"),
                             QStringLiteral("pos/viewer/{token}/menu-items/{menuId}"), QString(),
                             QStringLiteral("tables/viewer")};
    const char* files[] = {PosCacheStore::configFile, PosCacheStore::menuFile, nullptr, PosCacheStore::tablesFile};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case keeps files stored by an earlier case from counting as cached
        // in this one.
        test::DecidedSupportFolder caseFolder;
        const QString photoFolder = caseFolder.filePath(QLatin1String(PhotoCache::folderName));
        PhotoCache::holdFolder(photoFolder);
        // The cloud is shared by all cases, so its request log has to be emptied before each run.
        cloud.clearRequests();
        viewer_state::viewer(cloud.state())["menu_id"] = c.noMenuId ? Json() : Json(1);
        if (c.failing)
            cloud.scriptApi(QStringLiteral("GET"), paths[*c.failing], CloudReply::json(500, Json{{"message", "Server Error"}}));
        test::runTask(container->read(offlinePrefetchProvider)->warm());

        std::vector<Step> asked;
        for (const auto& request : cloud.requests()) {
            // A request that matches none of the three known paths counts as a photo, so a stray
            // request would appear as a photos step too.
            Step step = photos;
            for (Step candidate : {configuration, menu, tables}) {
                if (RoutePattern(QStringLiteral("/api/v1/") + paths[candidate]).match(request.path))
                    step = candidate;
            }
            // Only neighbouring repeats are merged: several photos in a row count as one step, but
            // a photo asked for after the tables would add a second entry and fail the comparison.
            if (asked.empty() || asked.back() != step)
                asked.push_back(step);
        }
        EXPECT_EQ(asked, c.asked) << "steps in order, the photos one after the other";
        std::vector<Step> cached;
        for (Step step : {configuration, menu, photos, tables}) {
            // Photos must be handled apart because their entry in files is a null pointer; any
            // file in the photo folder counts as stored.
            const bool stored = step == photos ? !QDir(photoFolder).entryList(QDir::Files).isEmpty()
                                               : caseFolder.contents(QLatin1String(files[step])).has_value();
            if (stored)
                cached.push_back(step);
        }
        EXPECT_EQ(cached, c.cached);
    }
}

}  // namespace
