// The menu's help: menu.hlp (HTML, one anchor per context), its topic map menu.GHC
// ("GLOBAL CONST <topic> = <context>" per topic of the menu's help table) and a page of
// its own per context (menu_topics/context<n>.html, named as the help viewer finds it,
// since a desktop's opener drops an address's anchor), which links to every other topic.
// Every topic has a heading and a few paragraphs of its own that say what its screen is for
// and what its controls do; the generator fails on a topic without them.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "gen/gen.hpp"
#include "menu/helptopics.hpp"
#include "plat/spawn.hpp"

namespace {

// One topic's text. The members point at string literals, which live as long as the program, so a
// page owns no text and can be copied cheaply. The texts go into the HTML exactly as they stand: a
// less-than sign or an ampersand in one would be read as markup and has to be written as an
// entity.
struct HelpPage {
    // Used in four places: as the title and the top heading of the topic's own page, as its
    // heading in menu.hlp and as the text of the link to it. It should therefore make sense by
    // itself in a list.
    const char* heading;
    // Each element becomes one HTML paragraph, in this order. The step checks that a topic has an
    // entry here, not how many paragraphs the entry holds.
    std::vector<const char*> paragraphs;
};

// By topic name (the names of the menu's help table).
const std::map<std::string, HelpPage>& help_pages()
{
    // The table is built at the first call and kept until the program ends. A key must match the
    // help table's name letter for letter, capitals included: hlp_Mainmenu has a capital M where
    // hlp_mainmenu_Options has a small one. Of two entries with the same key the map keeps one and
    // drops the other without a word, and an entry whose name the help table lacks is never looked
    // up, so its text appears nowhere. Within a paragraph the literals join without a comma, so
    // each needs its own space at the break; a forgotten comma between paragraphs merges them into
    // one.
    static const std::map<std::string, HelpPage> pages = {
        {"hlp_Mainmenu",
         {"The main screen",
          {"Here you choose the kind of game to play: a quick race, a championship or the adventure. Click one of "
           "the three buttons; the text under them tells what the game is about. Next takes you to the first screen "
           "of that game.",
           "The buttons along the bottom open the options, the list of players, the internet page and the high "
           "scores. Help opens this help at the screen you are on, and Quit asks whether you want to leave the "
           "game. Your players and their results are saved when you leave."}}},
        {"hlp_mainmenu_Quick_Races",
         {"Quick race",
          {"A quick race is one race on a track of your choice, with nothing to win or lose beyond the race itself. "
           "Choose Quick race on the main screen and click Next.",
           "You then choose the kind of race, the difficulty or your opponent, the track and your car. The menu "
           "remembers your choices for your next quick race."}}},
        {"hlp_mainmenu_Championships",
         {"Championship",
          {"A championship is a season of races in one class of cars: standard cars, ATVs or sports cars. You race "
           "for a club against four rival clubs and earn points and money for every race you finish among the "
           "first three.",
           "Choose Championship on the main screen and click Next to pick the class, your club and the difficulty. "
           "Each class keeps its own championship, so you can run all three side by side."}}},
        {"hlp_mainmenu_adventure",
         {"Adventure",
          {"The adventure is one long series of races through all the classes of cars. You race for a club against "
           "four rivals, and every stage tells you which class of car it needs.",
           "Choose Adventure on the main screen and click Next to pick your club and the difficulty. Your progress "
           "is kept until you finish the adventure or start it again from the standings."}}},
        {"hlp_mainmenu_Options",
         {"The Options button",
          {"The Options button at the bottom of the main screen opens the options: how you control the car, the "
           "screen resolution, the sound volumes and the settings that make the game run faster.",
           "The controls and the volumes belong to the current player; the resolution, the display and sound "
           "settings of the Advanced buttons and the game speed hold for everyone who plays on this computer. "
           "Help in the options explains each of their pages."}}},
        {"hlp_mainmenu_playerlist",
         {"The Players button",
          {"The Players button at the bottom of the main screen opens the list of players. Everybody who plays on "
           "this computer can have a name of their own, with their own results, series and controls.",
           "In the list you choose who is playing now, add a new player or delete one."}}},
        {"hlp_mainmenu_Internet",
         {"The Internet button",
          {"The Internet button at the bottom of the main screen offers two things: looking for new cars and tracks "
           "to download, and the product pages of the game.",
           "When you choose one and answer Yes to the question, the menu closes so that the page can be opened. "
           "Your players are saved first."}}},
        {"hlp_mainmenu_Highscore",
         {"High scores",
          {"The High scores button shows the best results. The tabs along the top choose the table: the adventure, "
           "the championships of the standard cars, the ATVs and the sports cars, and the lap records and race "
           "records of the tracks.",
           "The record tables have a tab for each region of tracks. A result that makes a table is entered there "
           "with the player's name at the end of a race or a series."}}},
        {"hlp_playerlist",
         {"The list of players",
          {"This list shows up to five players with the date each one started playing. Click a name to choose who "
           "plays now; the most recent players stand at the top.",
           "New player adds a player and Delete player removes the chosen one. Nothing changes until you click OK; "
           "Cancel leaves the list as it was. There must be at least one player to go on."}}},
        {"hlp_playerlist_new_player",
         {"Adding a player",
          {"Click New player in the list of players and type the name of the new player; a name has at most eight "
           "letters. The new player gets fresh results, series and controls of their own.",
           "The list holds five players. When it is full, delete a player first."}}},
        {"hlp_playerlist_remove_player",
         {"Deleting a player",
          {"Choose a player in the list of players and click Delete player. You are asked first, because all the "
           "results of that player are lost: the series in progress, the quick-race settings and the controls.",
           "The player is only removed when you close the list with OK; Cancel keeps everybody."}}},
        {"hlp_Quick_Races_menu",
         {"Choosing the kind of quick race",
          {"Choose the kind of race with the four buttons. In a track race you race against four opponents over a "
           "few laps. In a duel one opponent races against you and the faster one wins. In a time trial you race "
           "alone against the clock. In sudden death whoever is last at the end of a lap drops out.",
           "The text under the buttons describes the chosen kind. Next takes you to the difficulty, or in a duel to "
           "the choice of your opponent; a time trial has no opponents, so it goes straight to the track."}}},
        {"hlp_choose_car_Quick_race",
         {"Choosing your car",
          {"The buttons choose the class of car: standard, ATV, sport, or the cars you downloaded (only when you "
           "have downloaded any). The arrows beside the pictures go through the cars of the class; the car in the "
           "middle is the one you drive.",
           "The bars beside the car show its properties, so that you can compare the cars before you choose. Next "
           "starts the race."}}},
        {"hlp_car_characteristics",
         {"The properties of a car",
          {"The bars beside a car show what it is good at: its top speed, its acceleration, its grip on the road "
           "and its strength against knocks. The longer the bar, the better the car is at it.",
           "In a championship or the adventure the bars also show the upgrade of your car, its damage and its "
           "nitro; you repair, refill and upgrade the car in the garage."}}},
        {"hlp_Difficulty",
         {"Choosing the difficulty",
          {"Choose how hard the opponents race: Easy, Normal or Hard. On Easy the opponents take it easy; on Hard "
           "they give no quarter. The picture and the text show the chosen difficulty.",
           "In a championship or the adventure the difficulty holds for the whole series."}}},
        {"hlp_choose_opponent_Duel",
         {"Choosing your duel opponent",
          {"In a duel you race against one opponent. Choose a racer of one of the clubs, going through them with "
           "the arrows, or take on the chief of police himself.",
           "The text under the pictures tells you about the chosen opponent. Next takes you to the choice of the "
           "track."}}},
        {"hlp_choose_Track_Quick_Race",
         {"Choosing the track",
          {"The buttons choose the region: Western Europe, Central Europe, Southern Europe, or the tracks you "
           "downloaded (only when you have downloaded any). The names of a region's tracks are written under its "
           "button.",
           "The arrows beside the pictures go through the tracks of the region; the track in the middle, with its "
           "name and description, is the one you race on. Next takes you to the choice of your car."}}},
        {"hlp_Championships_menu",
         {"Choosing the class of your championship",
          {"Choose the class of cars for the championship: standard cars, ATVs or sports cars. Each class has a "
           "championship of its own, and the menu remembers how far you got in each.",
           "Next takes you to the choice of your club; a championship you already started goes on with its "
           "standings."}}},
        {"hlp_choose_club_Championship",
         {"Choosing a club for the championship",
          {"Choose one of the eight clubs to race for in this championship. Each button shows the club's picture, "
           "its driver and a few words about it.",
           "When you click Next the club welcomes you with its own music. The other clubs you race against are "
           "drawn when the championship starts."}}},
        {"hlp_choose_club_Adv",
         {"Choosing a club for the adventure",
          {"Choose one of the eight clubs to race for in the adventure. Each button shows the club's picture, its "
           "driver and a few words about it.",
           "When you click Next the club welcomes you with its own music. You keep this club for the whole "
           "adventure."}}},
        {"hlp_Trackinfo_Championship",
         {"The next race of the championship",
          {"This screen shows the track of the next stage of your championship: a picture of a landmark along the "
           "way and a description of the track.",
           "Next takes you to the garage, the last stop before the race. Previous takes you back to the screen "
           "before."}}},
        {"hlp_Trackinfo_Adv",
         {"The next race of the adventure",
          {"This screen shows the track of the next stage of the adventure: a picture of a landmark along the way "
           "and a description of the track, followed by the class of car the stage needs.",
           "Next takes you to the choice of a car of that class. Previous takes you back to the screen before."}}},
        {"hlp_choose_car_Adventure",
         {"Choosing your car in the adventure",
          {"Every stage of the adventure needs a car of one class. When you reach a class for the first time, it is "
           "opened for you and chosen.",
           "The arrows beside the pictures go through the cars you may drive; the bars show the properties of the "
           "car in the middle. Next takes you to the garage."}}},
        {"hlp_Status_report",
         {"The standings",
          {"The standings show the points of your club and of the four rivals, and the text tells how many races "
           "are left in the series. Next takes you to the track of the next race.",
           "Restart starts the whole series again from the first race: you are asked first, because the points, "
           "money and upgrades of this series are lost."}}},
        {"hlp_garage",
         {"The garage",
          {"Before a race of a championship or the adventure you can spend your club's money in the garage. The "
           "arrows go through what you can buy: a small or large refill of nitro, a small or large repair, and the "
           "next upgrade of your car.",
           "The text tells what the chosen item costs and how much money you have; Buy buys it. The bars show your "
           "car's properties, its damage and its nitro as they are now. Next starts the race."}}},
        {"hlp_Startinfo",
         {"The controls before a race",
          {"This screen shows the keys that drive the car, switch the cameras and bring up the menu during the "
           "race, as you set them in the options.",
           "Clear the check box if you do not want to see this screen before every race; you can switch it on "
           "again in the options, on the Controls page. OK goes on to the race."}}},
        {"hlp_Options_menu",
         {"The options",
          {"The tabs along the top open the pages of the options: Controls, Resolution, Sound and Game speed. "
           "Each page shows its settings at once, and the Advanced and Settings buttons open more of them.",
           "OK keeps what you changed. Cancel, or closing the options with Quit, puts everything back as it was "
           "when you opened them."}}},
        {"hlp_options_menu_controls",
         {"The Controls page",
          {"Choose how you steer the car: with the keyboard, a gamepad, a joystick or a steering wheel. When no "
           "joystick is found, only the keyboard can be chosen.",
           "Settings opens the keys or buttons of the chosen controls. The check box chooses whether the controls "
           "are shown before each race."}}},
        {"hlp_options_menu_Resolution",
         {"The Resolution page",
          {"Choose the size of the picture during the race: 640 x 480, 800 x 600 or 1024 x 768. A larger picture "
           "is sharper but asks more of the computer.",
           "Advanced opens the display settings: brightness, texture quality, the video card and the settings that "
           "help when the picture looks wrong."}}},
        {"hlp_options_menu_sound",
         {"The Sound page",
          {"The three sliders set the volume of the music, of the sound effects and of the voices. Drag a slider "
           "to the left to make it softer, to the right to make it louder.",
           "Advanced opens the sound settings: your speakers, the sound system, the playback quality and whether "
           "there is sound at all."}}},
        {"hlp_options_menu_gamespeed",
         {"The Game speed page",
          {"On a slow computer the game runs faster without pedestrians, smoke and sparks. Check Hide pedestrians "
           "to race without people along the road, and Hide smoke and sparks to leave out those effects.",
           "These settings hold for everyone who plays on this computer."}}},
        {"hlp_Resolution_Advanced",
         {"The display settings",
          {"The display settings have two pages. General holds the brightness of the picture, MIP mapping, the "
           "texture quality and the video card the game draws with.",
           "Problems holds three settings to switch off when the picture looks wrong. OK keeps your changes; Cancel "
           "puts them back."}}},
        {"hlp_Resolution_general",
         {"The General page of the display settings",
          {"Brightness makes the race lighter or darker. MIP mapping makes distant textures calmer. Texture quality "
           "chooses how detailed the textures are: lower it on a computer with little video memory.",
           "Video card chooses the display device the game draws with, when the computer has more than one."}}},
        {"hlp_Resolution_Problems",
         {"The Problems page of the display settings",
          {"Switch off Smooth textures when textures look wrong, and See-through effects when smoke or glass look "
           "wrong.",
           "Switch off Wait for the screen when the picture tears or the game stutters. Leave all three on when the "
           "race looks right."}}},
        {"hlp_sound_Advanced",
         {"The sound settings",
          {"Choose the speakers you listen with (two speakers, four speakers or headphones) and the sound system "
           "the game uses for its sound in three dimensions.",
           "Playback quality chooses between low, medium and high quality sound; lower it when the game stutters. "
           "Clear Sound on to race without any sound. OK keeps your changes; Cancel puts them back."}}},
        {"hlp_control_settings_keyboard",
         {"Setting the keyboard keys",
          {"Every action of the race has a button with its key: accelerating, braking, steering left and right, the "
           "hand brake, the nitro, the horn, back on the road, the menu, the four cameras and the race overlay. "
           "Click a button and press the key you want for it.",
           "A key can do only one thing: a key already in use brings a message, and you choose another. Default "
           "keys puts all the keys back as they were."}}},
        {"hlp_control_settings_Gamepad",
         {"Setting the gamepad buttons",
          {"Every action of the race has a button with its control: accelerating, braking, steering left and "
           "right, the hand brake, the nitro, the horn, back on the road, the menu, the cameras and the race "
           "overlay. Click a button and press the gamepad button, or push the pad the way you want, for it.",
           "A control can do only one thing: one already in use brings a message. Default keys puts all the "
           "controls back as they were."}}},
        {"hlp_control_settings_Joystick",
         {"Setting the joystick",
          {"The joystick steers, accelerates and brakes. Click the button of an action, from the hand brake on, and "
           "press the joystick button you want for it; a button already in use brings a message.",
           "Force feedback chooses how strongly the joystick pushes back: off, light, medium or strong. The slider "
           "sets how sensitive the steering is."}}},
        {"hlp_control_settings_steering_wheel",
         {"Setting the steering wheel",
          {"The wheel steers, accelerates and brakes. Click the button of an action, from the hand "
           "brake on, and press the wheel's button you want for it; a button already in use brings a message.",
           "Force feedback chooses how strongly the wheel pushes back: off, light, medium or strong. The slider sets "
           "how sensitive the steering is."}}},
        {"hlp_downloading",
         {"Downloading cars and tracks",
          {"New cars and tracks can be downloaded from the internet. Click Internet on the main screen and choose "
           "to look for downloads; the menu closes so that the download page can be opened.",
           "Downloaded cars appear under Downloaded when you choose your car for a quick race, and downloaded tracks "
           "under Downloaded tracks when you choose the track."}}},
        {"hlp_pickups",
         {"Bonuses on the road",
          {"Along the tracks lie bonuses that you pick up by driving through them: repairs for your car, money, "
           "turbo and nitro for extra speed, and bonuses that make your car invulnerable for a while.",
           "The computer racers look out for the bonuses too, so be quick. Money you pick up in a championship or "
           "the adventure can be spent in the garage."}}},
    };
    // A reference is returned, not a copy, because the step keeps pointers to pages in this map
    // until its last loop.
    return pages;
}

// A topic's page: its heading and paragraphs, then the list of every topic.
std::string topic_page(const char* heading, const std::vector<const char*>& paragraphs, const std::string& contents)
{
    // The first piece is made a std::string so that the plus signs join text; a literal and the
    // heading alone are both pointers and could not be added. The character set is declared
    // because the page is opened on its own as a file, with no server to tell the browser how to
    // read it.
    std::string html = std::string("<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>") + heading +
                       " - Velorne Racer help</title></head><body>\r\n<h1>" + heading + "</h1>\r\n";
    // The paragraphs stand between the heading and the list of topics, so a reader meets the
    // answer first and the links after it.
    for (const char* paragraph : paragraphs)
        html += std::string("<p>") + paragraph + "</p>\r\n";
    // The list arrives as finished HTML with its own heading and closing tag, and is the same for
    // every page. A page therefore also links to itself, and this function needs to know nothing
    // about the other topics.
    return html + contents + "</body></html>\r\n";
}

} // namespace

// One pass over the help ids builds the topic map, the text of menu.hlp and the list of links side
// by side, and remembers each topic. The files are written after that pass, the separate pages
// last of all. Two passes are needed because each page carries the complete list of links, which
// is not ready until the last id has been seen.
RUZI_GEN_STEP(menu_help)
{
    // This path serves twice: menu.hlp is written to it, and help_topic_page works out the path of
    // each separate page from it. Using the viewer's own function for that keeps the written names
    // and the names looked for at run time the same.
    const std::string helpFile = std::string(gen::kMenuDir) + "/menu.hlp";
    // The page's name relative to the other pages' folder.
    const auto page_name = [&](int context) {
        // The same call gives the path a page is later written to, so a link and its target cannot
        // differ in name.
        const std::string page = plat::help_topic_page(helpFile, context);
        // Keeps what follows the last slash: a path ending in menu_topics/context12.html gives
        // context12.html. All the pages lie in one folder, so the bare name is enough for a link
        // and the help still works when the whole folder is moved. In a path without a slash the
        // search gives npos, and adding 1 wraps it round to 0, so the whole name is kept.
        return page.substr(page.find_last_of('/') + 1);
    };
    // What the last loop needs for one page, noted down while the ids are gone through, so that
    // the names need not be looked up a second time.
    struct Topic {
        // The help id itself, not the position in the list; the two drift apart as soon as an id
        // without a name is skipped.
        int context;
        // Points into the static table and is not owned. It stays valid because that table is
        // constant and lasts as long as the program.
        const HelpPage* page;
    };
    // Filled in rising order of id, which is also the order of the entries in the map file, the
    // chapters of menu.hlp and the links.
    std::vector<Topic> topics;
    std::string map = "REM Help contexts of the menu's screens.\r\n\r\n";
    // The anchor context0 is fixed here for the top of the document, and the loop adds one anchor
    // for each named topic. Id 0 must therefore stay without a name in the help table: with one,
    // the anchor would occur twice, and the topic's page would later be written over the list of
    // topics, since both go to the same path.
    std::string html = "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>Velorne Racer help</title>"
                       "</head><body>\r\n<h1 id=\"context0\">Velorne Racer</h1>\r\n"
                       "<p>Every topic of the help, one after the other. The Help button of a screen opens that "
                       "screen's own topic.</p>\r\n";
    // Opened here and closed after the loop. This text goes into the separate pages and not into
    // menu.hlp, which holds all the topics in one document anyway.
    std::string contents = "<h2>Help topics</h2>\r\n<ul>\r\n";
    // The loop runs over the menu's own table and not over the pages above, so the menu decides
    // which topics must exist. A topic added there without a text here is noticed at once.
    for (int id = 0; id < menu::kHelpIdCount; ++id) {
        // The name is copied into a string of its own, as it is compared, looked up and joined to
        // other text below.
        const std::string topic(menu::HelpTopicName(id));
        // An id may have no name. It is passed over without closing the gap: if 7 had none, 6 and
        // 8 would still be contexts 6 and 8, and the numbers in the map file would go on matching
        // those the menu uses.
        if (topic.empty())
            continue;
        // The lookup uses find because the table is constant, and because a missing page has to be
        // told apart from one that exists; the index operator of a map would add an empty page
        // instead.
        const auto page = help_pages().find(topic);
        // The exception carries the topic's name, so it is plain which text to add. Nothing has
        // been written at this point, as all the output of this step comes after the loop; a
        // missing text leaves no half-made set of help files from this run.
        if (page == help_pages().end())
            throw std::runtime_error("menu.hlp: no help for " + topic);
        // The address of the table's own entry is stored, so no text is copied. The iterator goes
        // out of scope with this round, but the entry it refers to stays where it is.
        topics.push_back({id, &page->second});
        // The number is the same id that names the anchor and the page. For an id of 12, the map
        // line ends in 12, the anchor is context12 and the page is context12.html. All three have
        // to come from this one value.
        map += "GLOBAL CONST " + topic + " = " + std::to_string(id) + "\r\n";
        // The topics are second-level headings, since the document's single top heading was
        // written before the loop. The id attribute is what an address ending in a number sign and
        // context12 would jump to.
        html += "<h2 id=\"context" + std::to_string(id) + "\">" + page->second.heading + "</h2>\r\n";
        for (const char* paragraph : page->second.paragraphs)
            html += std::string("<p>") + paragraph + "</p>\r\n";
        // The link is to the page's file and not to an anchor in menu.hlp, so it works even where
        // the part of an address after the number sign gets lost.
        contents += "<li><a href=\"" + page_name(id) + "\">" + page->second.heading + "</a></li>\r\n";
    }
    // Both texts are closed once the last topic is in. From here on they are only read.
    html += "</body></html>\r\n";
    contents += "</ul>\r\n";
    // The map and the full document are written first; neither depends on the separate pages.
    ctx.write_text(std::string(gen::kMenuDir) + "/menu.GHC", map);
    ctx.write_text(helpFile, html);
    // Context 0 (a screen without a topic of its own) opens the list of topics.
    ctx.write_text(plat::help_topic_page(helpFile, 0),
                   topic_page("Velorne Racer help", {"Choose a topic to read about a screen of the game."}, contents));
    // Each topic gets its own file with the whole list of links at its end, so a reader can go
    // from any page to any other without returning to a start page. With the page for context 0
    // that makes one file more than there are named topics. The pages are independent of each
    // other, and their order here does not matter.
    for (const Topic& t : topics)
        ctx.write_text(plat::help_topic_page(helpFile, t.context),
                       topic_page(t.page->heading, t.page->paragraphs, contents));
}
