#include "plugins/device/EUExEMail.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PluginHarness.h"
#include "doubles/DeviceDoubles.h"

namespace tessera {
namespace {

using testing::errorStatement;
using testing::PluginHarness;

// Uses local time, as the date line of a draft does. The formatted text belongs to the caller, so
// it is copied before g_free releases it.
std::string today() {
    GDateTime* now = g_date_time_new_now_local();
    gchar* text = g_date_time_format(now, "%Y/%m/%d");
    std::string out = text;
    g_free(text);
    g_date_time_unref(now);
    return out;
}

TEST(Email, TheComposerBodyBeginsWithTheDateLine) {
    // The content is percent-decoded, so %20 becomes a blank, and CRLF separates it from the date
    // line.
    EXPECT_EQ(Email::composerBody("Hello%20there", "2013/03/08"), "Date:2013/03/08\r\nHello there");
    // A content that does not decode is kept as written.
    EXPECT_EQ(Email::composerBody("100%", "2013/03/08"), "Date:2013/03/08\r\n100%");
}

TEST(Email, MailtoFieldsStayFieldsAndPageEscapesStay) {
    // Characters that would end a field or start another are escaped, such as & to %26 in the
    // subject. The %20 already written by the page stays %20 and does not turn into %2520.
    EXPECT_EQ(
        Email::mailtoAddress(
            {{"receiver", "a@x.org,b@x.org"}, {"subject", "Q&A? #1"}, {"content", "line%20one=1"}}),
        "mailto:a@x.org,b@x.org?subject=Q%26A%3F%20%231&body=line%20one%3D1");
    // The ? and = in the receiver are escaped, so a page cannot slip in a cc field that way.
    // Missing fields stay in the address with empty values.
    EXPECT_EQ(Email::mailtoAddress({{"receiver", "a@x.org?cc=c@x.org"}}),
              "mailto:a@x.org%3Fcc%3Dc@x.org?subject=&body=");
}

TEST(EUExEMail, TheComposerGetsTheDraftAndItsConfinedAttachment) {
    PluginHarness harness("uexEmail");
    testing::ScriptedMailComposer composer;
    platform().mailComposer = &composer;
    const std::string file = harness.documents() + "/report.txt";
    testing::writeFile(file, "numbers");

    EXPECT_TRUE(harness.call("open", {"a@x.org,b@x.org", "Hi%20you", "Body", file}).empty());
    ASSERT_EQ(composer.drafts.size(), 1u);
    const MailDraft& draft = composer.drafts[0];
    EXPECT_EQ(draft.address, "a@x.org,b@x.org");
    EXPECT_EQ(draft.subject, "Hi you");
    EXPECT_EQ(draft.body, "Date:" + today() + "\r\nBody");
    ASSERT_TRUE(draft.attachmentPath);
    EXPECT_TRUE(draft.attachmentPath->ends_with("/report.txt"));
    // A draft the composer took must not open the mail application as well.
    ASSERT_TRUE(composer.finish(true));
    EXPECT_TRUE(harness.platform().mainLoop.openedUrls().empty());

    // Without a composer service the mail goes to the mail application, without the
    // date line and the attachment.
    harness.call("open", {"a@x.org", "S", "C", file});
    // The fallback happens only once the composer reports failure, not when the draft is handed
    // over.
    ASSERT_TRUE(composer.finish(false));
    EXPECT_EQ(harness.platform().mainLoop.openedUrls(),
              std::vector<std::string>{"mailto:a@x.org?subject=S&body=C"});

    EXPECT_EQ(harness.call("open"),
              std::vector<std::string>{errorStatement(0, 1080101, "参数错误")});
    // Two drafts come from the two complete calls; the call without arguments ended in the error
    // and added none.
    EXPECT_EQ(composer.drafts.size(), 2u);
}

TEST(EUExEMail, WithoutAComposerTheMailApplicationOpens) {
    PluginHarness harness("uexEmail");
    // The platform has no composer here, so the address is opened within the call itself. The
    // missing content gives an empty body.
    harness.call("open", {"a@x.org", "S"});
    EXPECT_EQ(harness.platform().mainLoop.openedUrls(),
              std::vector<std::string>{"mailto:a@x.org?subject=S&body="});
}

TEST(EUExEMail, AMissingOrEmptyReceiverIsAnErrorAndAnEmptyAttachmentIsNone) {
    PluginHarness harness("uexEmail");
    testing::ScriptedMailComposer composer;
    const std::vector<std::string> withoutReceiver[] = {{}, {""}, {"", "S", "C", ""}};
    for (const auto& args : withoutReceiver) {
        EXPECT_EQ(harness.call("open", args),
                  std::vector<std::string>{errorStatement(0, 1080101, "参数错误")})
            << args.size();
    }
    EXPECT_TRUE(harness.platform().mainLoop.openedUrls().empty());

    platform().mailComposer = &composer;
    EXPECT_TRUE(harness.call("open", {"a@x.org", "S", "C", ""}).empty());
    ASSERT_EQ(composer.drafts.size(), 1u);
    EXPECT_FALSE(composer.drafts[0].attachmentPath);
    EXPECT_EQ(dynamic_cast<EUExEMail&>(harness.plugin()).dict.count("attachment"), 0u);
}

}  // namespace
}  // namespace tessera
