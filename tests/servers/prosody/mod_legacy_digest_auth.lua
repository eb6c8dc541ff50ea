-- Test-only: the digest login of "jabber:iq:auth" (XEP-0078) on unencrypted streams, which
-- current servers no longer offer. The digest is the SHA-1 of the stream id followed by
-- the password, in hexadecimal (either case). Needs a password store that can give the
-- password back (authentication = "internal_plain").

local st = require "util.stanza";
local sha1 = require "util.hashes".sha1;
local sessionmanager = require "core.sessionmanager";
local usermanager = require "core.usermanager";
local nodeprep = require "util.encodings".stringprep.nodeprep;
local resourceprep = require "util.encodings".stringprep.resourceprep;

module:add_feature("jabber:iq:auth");

module:hook("stream-features", function(event)
	if not event.origin.username then
		event.features:tag("auth", { xmlns = "http://jabber.org/features/iq-auth" }):up();
	end
end);

module:hook("stanza/iq/jabber:iq:auth:query", function(event)
	local session, stanza = event.origin, event.stanza;
	if session.type ~= "c2s_unauthed" then
		session.send(st.error_reply(stanza, "cancel", "service-unavailable"));
		return true;
	end
	local query = stanza.tags[1];
	local username = query:get_child_text("username");
	local digest = query:get_child_text("digest");
	local resource = query:get_child_text("resource");
	if stanza.attr.type == "get" or not (username and digest and resource) then
		session.send(st.reply(stanza):query("jabber:iq:auth")
			:tag("username"):up():tag("digest"):up():tag("resource"):up());
		return true;
	end
	username, resource = nodeprep(username), resourceprep(resource);
	local password = username and usermanager.get_password(username, session.host);
	local expected = password and sha1(session.streamid .. password, true);
	if not (expected and resource and expected == digest:lower()) then
		session.send(st.error_reply(stanza, "auth", "not-authorized"));
		return true;
	end
	local ok, err = sessionmanager.make_authenticated(session, username);
	if not ok then
		session.send(st.error_reply(stanza, "auth", "not-authorized", err));
		return true;
	end
	local bound, err_type, bind_err = sessionmanager.bind_resource(session, resource);
	if not bound then
		session.send(st.error_reply(stanza, err_type, bind_err));
		return true;
	end
	session.send(st.reply(stanza));
	return true;
end);
