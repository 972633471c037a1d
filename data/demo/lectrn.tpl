; Template of the demo setup: English texts instead of the built-in German ones.
@moved* Answering a message in @oecho (@odesc)
@moved
@changed* Changed by @cname (@caddr), @cdate @ctime.
@changed
@replyIn a message of @odate @otime, @oname wrote to @dname:
@reply
@quoted@odate @otime, @oname wrote to @dname:
@quoted
@comment@odate @otime, @oname wrote to @dname:
@comment
@forward* Forwarded from @oecho by @cname (@caddr).
@forward* Original by: @oname (@oaddr), @odate @otime.
@forward* Original to: @dname.
@forward
@forward@message
@forward
@newA new message in @cdesc (@cecho), @cdate @ctime.
@new
Hello @tfname,

@position
@quoted@quote
@quoted
@comment@quote
@comment

Regards, @cfname

@tagline
@net--- @longpid
@echo--- @longpid
@local--- @longpid
@email--- @longpid
@echo * Origin: @origin (@caddr)
