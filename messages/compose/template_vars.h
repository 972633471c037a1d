#pragma once
// What a template can say about the message being written and the message it
// answers. The composer fills one record before the template is read; every
// text here is already in the form the template shows (addresses as text,
// dates and times formatted as in the message header box).

#include <cstdint>
#include <string>

// The kinds of a composition; a template line may be limited to some of them.
// A composition can be of several kinds at once (a moved comment is
// ComposeMoved | ComposeComment).
enum ComposeKind : uint32_t {
    ComposeChanged = 0x1,
    ComposeForward = 0x2,
    ComposeMoved = 0x4,
    ComposeComment = 0x8,
    ComposeReply = 0x10,   // a reply without quote
    ComposeQuoted = 0x20,  // a reply with quote
    ComposeNew = 0x40,
};

// The type of the area written to, as template lines select it.
enum TemplateAreaType : uint32_t {
    AreaTypeEcho = 0x80,
    AreaTypeLocal = 0x100,
    AreaTypeNet = 0x200,
    AreaTypeNews = 0x400,
    AreaTypeEmail = 0x800,
};

// The template area type of an AreaKind (config/area_def.h); 0 for none.
uint32_t templateAreaType(int areaKind);

struct TemplateVars {
    std::string fromName;
    std::string fromAddress;
    std::string toName;
    std::string toAddress;
    std::string subject;
    std::string currentTime;  // "%2.2u:%2.2u:%2.2u"
    std::string currentDate;  // "%2.2u %3.3s %2.2u"
    std::string areaDescription;
    std::string areaTag;
    std::string replyAddress;  // e-mail address of a gated sender, empty otherwise

    std::string answeredFrom;
    std::string answeredFromAddress;
    std::string answeredTo;
    std::string answeredToAddress;
    std::string answeredSubject;
    std::string answeredTime;
    std::string answeredDate;
    std::string answeredAreaDescription;
    std::string answeredAreaTag;

    std::string origin;
    std::string tagline;   // with its "... " prefix; empty when the area has none
    std::string tearline;  // tokens already expanded
};
