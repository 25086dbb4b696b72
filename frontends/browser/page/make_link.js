// A link to a picture the Make panel made of text: the text, the options and the seed in the
// address, so that a copy of it opens the panel and makes the same picture again. (A depth
// map is a file of the visitor's own, and no address can carry it.)
'use strict';

(function () {
  const dialog = document.getElementById('make');
  const form = document.getElementById('make-form');
  const full = document.getElementById('make-full');
  if (!dialog || !form || !full) return;
  const $ = function (id) { return document.getElementById(id); };
  // Address names and the form's fields they stand for; the program's own are seed, letters.
  const fields = [['make-text', 'make-text'], ['make-dots', 'make-dots'],
                  ['make-size', 'make-size'], ['make-seed', 'make-seed']];

  const copy = document.createElement('button');
  copy.type = 'button';
  copy.id = 'make-link';
  copy.disabled = true;
  copy.textContent = 'Copy link';
  copy.title = 'This picture\u2019s address: it opens this panel and makes it again';
  full.after(' ', copy);

  function withoutMade(query) {
    for (const [name] of fields) query.delete(name);
    query.delete('make-cross-eyed');
    return query;
  }

  dialog.addEventListener('made', function (event) {
    const query = withoutMade(new URLSearchParams(location.search));
    copy.disabled = event.detail.text === null;
    if (event.detail.text !== null) {
      query.set('make-text', event.detail.text);
      query.set('make-dots', $('make-dots').value);
      query.set('make-size', $('make-size').value);
      if ($('make-cross-eyed').checked) query.set('make-cross-eyed', '1');
      query.set('make-seed', String(event.detail.seed));
    }
    history.replaceState(null, '', '?' + query.toString());
  });
  dialog.addEventListener('close', function () {
    history.replaceState(null, '', '?' + withoutMade(new URLSearchParams(location.search)));
    copy.disabled = true;
  });
  copy.addEventListener('click', function () {
    const address = location.href;
    const said = $('make-status');
    (navigator.clipboard ? navigator.clipboard.writeText(address) : Promise.reject(null))
        .then(function () { said.textContent = 'Link copied.'; },
              function () { said.textContent = 'Copy this: ' + address; });
  });

  // Opened by such a link: the panel, filled in, makes the picture once the engine is there.
  const query = new URLSearchParams(location.search);
  if (!query.has('make-text')) return;
  for (const [name, id] of fields)
    if (query.has(name)) $(id).value = query.get(name);
  $('make-cross-eyed').checked = query.get('make-cross-eyed') === '1';
  function makeOnceReady() {
    if (!(window.Module && window.Module._zelvane_make_picture)) {
      setTimeout(makeOnceReady, 50);
      return;
    }
    $('make-open').click();
    $('make-go').click();
  }
  makeOnceReady();
})();
