-- Big catalogues are searched in memory (see search_versions); a small one scans the narrow
-- items_search index. The trigram index cost every item write a segment of its own and served
-- neither case any more.
DROP TRIGGER items_search_insert;
DROP TRIGGER items_search_delete;
DROP TRIGGER items_search_update;
DROP TABLE item_search;
